// The desktop-integration commands: their rows of the command table and the bodies they name.
#include "command/answers.h"
#include "command/command.h"
#include "core/text.h"
#include "desktop/external_editors.h"
#include "desktop/git_environment.h"
#include "desktop/git_installation.h"
#include "desktop/repository_openers.h"
#include "git/runner.h"

namespace tw::desktop {
namespace {

using enum ArgType;
using enum Mode;

// Git being absent or failing does not fail this command: the probe puts it in the answer's error
// field.
Result<Json> cmd_get_git_environment(const CommandContext&) {
  return to_json(probe_git_environment(git::system_git()));
}

Result<Json> cmd_git_version(const CommandContext&) {
  // Needs no repository, so it runs in the current directory. Unlike get_git_environment, a failed
  // run here is the command's error.
  auto version = git::run_git(git::system_git(), ".", {"--version"});
  if (!version) return version.err();
  // Answers Git's whole line, prefix included, without parsing the number.
  return Json(trim(version.value()));
}

Result<Json> cmd_install_git_engine(const CommandContext&) {
  return record_answer(install_git_engine(git::system_git()));
}

Result<Json> cmd_detect_external_editors(const CommandContext&) { return to_json(detect_external_editors()); }

Result<Json> cmd_open_repository_in_editor(const CommandContext& ctx) {
  // The names and accessors used in a body must agree with its row in kRows: repo() for Repo,
  // str() for String, flag() for Bool.
  return null_answer(
      open_repository_in_editor(ctx.args.repo("repoPath"), ctx.args.str("editorPath"), git::system_git()));
}

Result<Json> cmd_open_repository_folder(const CommandContext& ctx) {
  return null_answer(open_repository_folder(ctx.args.repo("repoPath"), git::system_git()));
}

Result<Json> cmd_open_repository_file(const CommandContext& ctx) {
  return null_answer(
      open_repository_file(ctx.args.repo("repoPath"), ctx.args.str("filePath"), ctx.args.flag("showInFolder")));
}

// Each row ties a command name to its mode, arguments and body, so a new command needs both a
// function above and a row here. detect_external_editors is the one Sync row: it only looks at
// files, while the others go to the pool.
constexpr CommandDef kRows[] = {
    {"git_version", AsyncPool, {}, {}, &cmd_git_version, Writes::Nothing},
    {"get_git_environment", AsyncPool, {}, {}, &cmd_get_git_environment, Writes::Nothing},
    {"install_git_engine", AsyncPool, {}, {}, &cmd_install_git_engine, Writes::Nothing},
    {"detect_external_editors", Sync, {}, {}, &cmd_detect_external_editors, Writes::Nothing},
    {"open_repository_in_editor",
     AsyncPool,
     {},
     {{"repoPath", Repo}, {"editorPath", String}},
     &cmd_open_repository_in_editor,
     Writes::Nothing},
    {"open_repository_folder", AsyncPool, {}, {{"repoPath", Repo}}, &cmd_open_repository_folder, Writes::Nothing},
    {"open_repository_file",
     AsyncPool,
     {},
     {{"repoPath", Repo}, {"filePath", String}, {"showInFolder", Bool}},
     &cmd_open_repository_file,
     Writes::Nothing},
};

}  // namespace

// The span points at a constant with static storage, so it stays valid for the whole run of the
// program.
std::span<const CommandDef> command_rows() { return kRows; }

}  // namespace tw::desktop
