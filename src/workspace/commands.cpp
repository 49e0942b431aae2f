// The workspace persistence, saved repository and repository creation commands: their rows
// of the command table and the bodies they name.
#include <fmt/format.h>

#include "command/app_paths.h"
#include "command/command.h"
#include "core/text.h"
#include "git/runner.h"
#include "workspace/repository_creation.h"
#include "workspace/saved_repositories.h"
#include "workspace/saved_repository_paths.h"
#include "workspace/workspace_database.h"
#include "workspace/workspace_state.h"

namespace tw::workspace {
namespace {

using enum ArgType;
using enum Mode;

// The optional key of the `state` argument that orders saves from the interface.
constexpr const char* kSaveSequenceKey = "saveSequence";

// Names both the argument and the command in the message, for example: invalid args `state` for
// command `save_workspace_state`: followed by the detail.
Err argument_error(const CommandContext& ctx, std::string_view key, const std::string& detail) {
  return Err(ErrKind::Validation, fmt::format("invalid args `{}` for command `{}`: {}", key, ctx.name, detail));
}

// Goes through the serialized text and parses it again, so the answer has exactly the fields and
// layout that serialize_workspace_state writes.
Result<Json> state_json(const WorkspaceState& state) {
  auto text = serialize_workspace_state(state);
  if (!text) return text.err().with_message("No se pudo serializar el workspace: " + text.error());
  return Json::parse(text.value());
}

// Reads the saved list, stores it as `change` leaves it and answers the stored list.
template <class Change>
Result<Json> change_saved_repositories(Change change) {
  auto file = saved_repositories_path();
  if (!file) return file.err();
  // The caller's change runs inside update_saved_repositories, and the answer is built from the
  // list that call returns, not from one read separately.
  auto updated = update_saved_repositories(file.value(), change);
  if (!updated) return updated.err();
  return saved_repositories_answer(updated.value());
}

Result<Json> cmd_load_workspace_state(const CommandContext&) {
  auto path = database_path();
  if (!path) return path.err();
  auto state = read_workspace_state(path.value());
  if (!state) return state.err();
  return state_json(state.value());
}

Result<Json> cmd_save_workspace_state(const CommandContext& ctx) {
  const Json& argument = ctx.args.json("state");
  // The decoder takes text, so the argument is dumped back to compact JSON first. The replace
  // handler turns invalid UTF-8 into U+FFFD, where the default handler would throw.
  auto state = decode_workspace_state_argument(argument.dump(-1, ' ', false, Json::error_handler_t::replace));
  if (!state) return argument_error(ctx, "state", state.error());
  std::optional<std::uint64_t> sequence;
  // A missing or null key leaves `sequence` empty, and the save goes ahead without one. A negative
  // number, a fraction or a string is refused instead of being converted, so -1 can't wrap into a
  // huge sequence.
  if (auto it = argument.find(kSaveSequenceKey); it != argument.end() && !it->is_null()) {
    if (!it->is_number_unsigned()) return argument_error(ctx, "state", "invalid type for `saveSequence`, expected u64");
    sequence = it->get<std::uint64_t>();
  }
  // Reached only once the state and the sequence have both decoded, so a bad argument returns
  // before the database path is even looked up.
  auto path = database_path();
  if (!path) return path.err();
  Status written = write_workspace_state(path.value(), state.value(), sequence);
  if (!written) return written.err();
  return Json(nullptr);
}

Result<Json> cmd_list_saved_repositories(const CommandContext&) {
  auto file = saved_repositories_path();
  if (!file) return file.err();
  auto list = load_saved_repositories(file.value());
  if (!list) return list.err();
  return saved_repositories_answer(list.value());
}

Result<Json> cmd_remember_repository(const CommandContext& ctx) {
  const std::uint64_t now = unix_now();
  const std::string& path = ctx.args.str("path");
  const std::string& name = ctx.args.str("name");
  // Trimming serves only this blank test: a path of "  " is refused, but a path or name with outer
  // blanks is handed on as it came.
  if (tw::trim_view(path).empty() || tw::trim_view(name).empty())
    return Err(ErrKind::Validation, "El repositorio no tiene datos suficientes para guardarse.");
  // Checked before the list is touched, so a refused folder returns without reading or changing
  // the saved file.
  Status folder = check_saved_repository_path(path);
  if (!folder) return folder.err();
  return change_saved_repositories(
      [&](SavedRepositoryList list) { return with_remembered(std::move(list), path, name, now); });
}

// Unlike cmd_remember_repository, this makes no folder check of its own, so it doesn't itself
// refuse a path whose folder is gone.
Result<Json> cmd_forget_repository(const CommandContext& ctx) {
  return change_saved_repositories(
      [&](SavedRepositoryList list) { return without(std::move(list), ctx.args.str("path")); });
}

Result<Json> cmd_init_repository(const CommandContext& ctx) {
  const Args& a = ctx.args;
  // The values are matched to the members of RepositoryCreation by position. Several neighbours
  // are strings, so swapping two of them would still compile and put the wrong text in each.
  RepositoryCreation request{a.str("destination"),    a.str("repositoryName"),        a.str("initialBranchName"),
                             a.flag("includeReadme"), a.opt_str("gitignoreTemplate"), a.opt_str("licenseTemplate"),
                             a.uint("licenseYear"),   a.opt_str("copyrightHolder")};
  auto root = create_local_repository(request, git::system_git());
  if (!root) return root.err();
  return Json(root.value());
}

// The handlers look arguments up by the names declared here, so a row and its handler must change
// together.
constexpr CommandDef kRows[] = {
    {"load_workspace_state", AsyncPool, {}, {}, &cmd_load_workspace_state, Writes::Nothing},
    {"save_workspace_state", AsyncPool, {}, {{"state", Record}}, &cmd_save_workspace_state, Writes::Nothing},
    {"list_saved_repositories", AsyncPool, {}, {}, &cmd_list_saved_repositories, Writes::Nothing},
    {"remember_repository", Sync, {}, {{"path", String}, {"name", String}}, &cmd_remember_repository, Writes::Nothing},
    {"forget_repository", Sync, {}, {{"path", String}}, &cmd_forget_repository, Writes::Nothing},
    {"init_repository",
     Sync,
     {},
     {{"destination", String},
      {"repositoryName", String},
      {"initialBranchName", String},
      {"includeReadme", Bool},
      {"gitignoreTemplate", OptString},
      {"licenseTemplate", OptString},
      {"licenseYear", U16},
      {"copyrightHolder", OptString}},
     &cmd_init_repository,
     Writes::Nothing},
};

}  // namespace

// The span refers to a constexpr array with static storage, so it stays valid for the whole run of
// the program.
std::span<const CommandDef> command_rows() { return kRows; }

}  // namespace tw::workspace
