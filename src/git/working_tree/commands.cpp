// The working-tree and commit commands: their rows of the command table and the bodies they
// name. Each decodes nothing itself (the dispatcher has) and answers null, a text or a record.
#include "command/answers.h"
#include "command/app_paths.h"
#include "command/command.h"
#include "git/working_tree/commit.h"
#include "git/working_tree/conflicts.h"
#include "git/working_tree/folder_actions.h"
#include "git/working_tree/history_operations.h"
#include "git/working_tree/hunk_patch.h"
#include "git/working_tree/identity.h"
#include "git/working_tree/staging.h"
#include "git/working_tree/stashes.h"

namespace tw::git {
namespace {

using enum ArgType;
using enum Mode;

// FileTarget is filled by position, so the order here must follow its fields. A command that calls
// this needs repoPath, filePath and oldPath in its row of kRows. The repository goes in here as
// plain text, while the command bodies pass the one decoded as Repo separately.
FileTarget target_of(const Args& args) { return {args.str("repoPath"), args.str("filePath"), args.opt_str("oldPath")}; }

// The confirmation about conflict markers goes straight to stage_resolved_file, which decides what
// to do with it; no other command here carries it.
Result<Json> cmd_stage_file(const CommandContext& ctx) {
  return null_answer(stage_resolved_file(ctx.args.repo("repoPath"), target_of(ctx.args),
                                         ctx.args.flag("markersConfirmed"), system_git()));
}

Result<Json> cmd_unstage_file(const CommandContext& ctx) {
  return null_answer(unstage_file(ctx.args.repo("repoPath"), target_of(ctx.args), system_git()));
}

// Takes no file target, so it acts on the repository as a whole.
Result<Json> cmd_unstage_all_files(const CommandContext& ctx) {
  return null_answer(unstage_all_files(ctx.args.repo("repoPath"), system_git()));
}

// `kind` travels as plain text: its row only declares a String, so an unknown value has to be
// handled by discard_file.
Result<Json> cmd_discard_file(const CommandContext& ctx) {
  return null_answer(discard_file(ctx.args.repo("repoPath"), target_of(ctx.args), ctx.args.str("kind"), system_git()));
}

// One command serves both directions of a patch. `reverse` is declared Bool, not OptBool, in its
// row, so the direction is part of the call instead of a default.
Result<Json> cmd_apply_file_hunk(const CommandContext& ctx) {
  return null_answer(apply_file_hunk(ctx.args.repo("repoPath"), target_of(ctx.args), ctx.args.str("patch"),
                                     ctx.args.flag("reverse"), system_git()));
}

// Has no `reverse` argument, unlike cmd_apply_file_hunk: discarding goes one way.
Result<Json> cmd_discard_file_hunk(const CommandContext& ctx) {
  return null_answer(
      discard_file_hunk(ctx.args.repo("repoPath"), target_of(ctx.args), ctx.args.str("patch"), system_git()));
}

Result<Json> cmd_change_repository_folder(const CommandContext& ctx) {
  return null_answer(change_repository_folder(ctx.args.repo("repoPath"), ctx.args.str("folderPath"),
                                              ctx.args.str("action"), system_git()));
}

// A read: it answers a record, and its row says Writes::Nothing, unlike the two conflict commands
// that follow.
Result<Json> cmd_get_conflict_versions(const CommandContext& ctx) {
  return record_answer(get_conflict_versions(ctx.args.repo("repoPath"), ctx.args.str("filePath"), system_git()));
}

// `side` is passed on unchecked as text, so the accepted values are defined by resolve_conflict.
Result<Json> cmd_resolve_conflict(const CommandContext& ctx) {
  return null_answer(
      resolve_conflict(ctx.args.repo("repoPath"), ctx.args.str("filePath"), ctx.args.str("side"), system_git()));
}

Result<Json> cmd_write_conflict_result(const CommandContext& ctx) {
  return null_answer(write_conflict_result(ctx.args.repo("repoPath"), ctx.args.str("filePath"), ctx.args.str("content"),
                                           system_git()));
}

// The identity comes with the call, and create_commit uses it for both author and committer. It
// trims the message and refuses an empty one or one over 500 characters; the text answered is
// Git's own output, trimmed.
Result<Json> cmd_commit_changes(const CommandContext& ctx) {
  return text_answer(create_commit(ctx.args.repo("repoPath"), ctx.args.str("message"), ctx.args.str("identityName"),
                                   ctx.args.str("identityEmail"), system_git()));
}

// The hash is a guard, not a choice of commit: edit_commit_message compares it with HEAD and
// refuses any other, so a call made before the branch moved cannot amend the wrong commit. No
// identity is passed, because that function requires one to be available for the repository.
Result<Json> cmd_edit_commit_message(const CommandContext& ctx) {
  return text_answer(edit_commit_message(ctx.args.repo("repoPath"), ctx.args.str("commitHash"), ctx.args.str("message"),
                                         system_git()));
}

// Has no error path of its own: whatever global_commit_identity returns is turned into JSON
// directly. The context is unnamed because the row declares no arguments.
Result<Json> cmd_get_global_commit_identity(const CommandContext&) {
  return to_json(global_commit_identity(system_git()));
}

// The identity is global, so there is no repoPath to pass, and the row says Writes::Nothing as no
// repository is involved.
Result<Json> cmd_save_global_commit_identity(const CommandContext& ctx) {
  return record_answer(save_global_commit_identity(ctx.args.str("name"), ctx.args.str("email"), system_git()));
}

Result<Json> cmd_create_stash(const CommandContext& ctx) {
  return text_answer(create_stash(ctx.args.repo("repoPath"), ctx.args.str("message"), system_git()));
}

Result<Json> cmd_list_stashes(const CommandContext& ctx) {
  auto entries = list_stashes(ctx.args.repo("repoPath"), system_git());
  if (!entries) return entries.err();
  // Starting from an array makes a repository without stashes answer [], not null. Entries keep
  // the order in which list_stashes gives them.
  Json out = Json::array();
  for (const StashEntry& entry : entries.value()) out.push_back(to_json(entry));
  return out;
}

// The staged part is restored unless the call says otherwise.
bool restores_index(const Args& args) { return args.opt_flag("restoreIndex").value_or(true); }

// Shares restores_index with cmd_pop_stash so that both treat a missing restoreIndex alike: absent
// gives true, and an explicit false stays false.
Result<Json> cmd_apply_stash(const CommandContext& ctx) {
  return text_answer(
      apply_stash(ctx.args.repo("repoPath"), ctx.args.str("reference"), restores_index(ctx.args), system_git()));
}

Result<Json> cmd_pop_stash(const CommandContext& ctx) {
  return text_answer(
      pop_stash(ctx.args.repo("repoPath"), ctx.args.str("reference"), restores_index(ctx.args), system_git()));
}

// Nothing is restored, so there is no restoreIndex argument, and its row is the one marked
// Writes::Stash instead of Writes::WorkTree.
Result<Json> cmd_drop_stash(const CommandContext& ctx) {
  return text_answer(drop_stash(ctx.args.repo("repoPath"), ctx.args.str("reference"), system_git()));
}

// A revert, a cherry-pick and its ways out keep their record in the data folder (pick_records.h).
template <class Work>
Result<Json> picking(Work work) {
  auto data_dir = app_data_dir();
  // The folder is needed before any Git work starts: without it the command ends here with the
  // repository untouched, instead of leaving an operation that has no record.
  if (!data_dir) return data_dir.err();
  return text_answer(work(data_dir.value()));
}

// Capturing by reference is fine because picking runs the lambda before it returns, while ctx is
// still alive. `mainline` stays optional all the way down; Git needs it, as a parent number, to
// revert a merge commit.
Result<Json> cmd_revert_commit(const CommandContext& ctx) {
  return picking([&](const std::string& data_dir) {
    return revert_commit(ctx.args.repo("repoPath"), ctx.args.str("commitHash"), ctx.args.opt_uint("mainline"),
                         system_git(), data_dir);
  });
}

Result<Json> cmd_cherry_pick_commit(const CommandContext& ctx) {
  return picking([&](const std::string& data_dir) {
    return cherry_pick_commit(ctx.args.repo("repoPath"), ctx.args.str("commitHash"), system_git(), data_dir);
  });
}

// Takes no commit hash: what to continue has to be found from the repository and the data folder.
Result<Json> cmd_continue_cherry_pick(const CommandContext& ctx) {
  return picking([&](const std::string& data_dir) {
    return continue_cherry_pick(ctx.args.repo("repoPath"), system_git(), data_dir);
  });
}

// With `keepChanges`, the pick ends where it stands instead of going back to its start: the
// way out that keeps the index and the user's files exactly as they are.
Result<Json> cmd_abort_cherry_pick(const CommandContext& ctx) {
  return picking([&](const std::string& data_dir) {
    // A missing keepChanges means false and so the full abort, the choice that goes back to the
    // start. Keeping the changes has to be asked for.
    if (ctx.args.opt_flag("keepChanges").value_or(false))
      return quit_cherry_pick(ctx.args.repo("repoPath"), system_git(), data_dir);
    return abort_cherry_pick(ctx.args.repo("repoPath"), system_git(), data_dir);
  });
}

// `mode` goes on as text for reset_to_commit to judge. Unlike the revert and cherry-pick commands,
// this one needs no data folder.
Result<Json> cmd_reset_to_commit(const CommandContext& ctx) {
  return text_answer(
      reset_to_commit(ctx.args.repo("repoPath"), ctx.args.str("commitHash"), ctx.args.str("mode"), system_git()));
}

// Each row joins a command name to its mode, its arguments, its body and what it writes. The
// argument names must match the strings the body reads, and their types the accessor used:
// mainline is OptU8 here and read with opt_uint. When adding an argument, change both places. The
// two AsyncPool rows that write, change_repository_folder and commit_changes, also give
// Runs::WorkerWrite; the other two AsyncPool rows write nothing and leave that last field to its
// default.
constexpr CommandDef kRows[] = {
    {"stage_file",
     Sync,
     {},
     {{"repoPath", Repo}, {"filePath", String}, {"oldPath", OptString}, {"markersConfirmed", OptBool}},
     &cmd_stage_file,
     Writes::Index},
    {"unstage_file",
     Sync,
     {},
     {{"repoPath", Repo}, {"filePath", String}, {"oldPath", OptString}},
     &cmd_unstage_file,
     Writes::Index},
    {"unstage_all_files", Sync, {}, {{"repoPath", Repo}}, &cmd_unstage_all_files, Writes::Index},
    {"discard_file",
     Sync,
     {},
     {{"repoPath", Repo}, {"filePath", String}, {"oldPath", OptString}, {"kind", String}},
     &cmd_discard_file,
     Writes::Index},
    {"apply_file_hunk",
     Sync,
     {},
     {{"repoPath", Repo}, {"filePath", String}, {"oldPath", OptString}, {"patch", String}, {"reverse", Bool}},
     &cmd_apply_file_hunk,
     Writes::Index},
    {"discard_file_hunk",
     Sync,
     {},
     {{"repoPath", Repo}, {"filePath", String}, {"oldPath", OptString}, {"patch", String}},
     &cmd_discard_file_hunk,
     Writes::Index},
    {"change_repository_folder",
     AsyncPool,
     {},
     {{"repoPath", Repo}, {"folderPath", String}, {"action", String}},
     &cmd_change_repository_folder,
     Writes::WorkTree,
     Runs::WorkerWrite},
    {"get_conflict_versions",
     Sync,
     {},
     {{"repoPath", Repo}, {"filePath", String}},
     &cmd_get_conflict_versions,
     Writes::Nothing},
    {"resolve_conflict",
     Sync,
     {},
     {{"repoPath", Repo}, {"filePath", String}, {"side", String}},
     &cmd_resolve_conflict,
     Writes::Index},
    {"write_conflict_result",
     Sync,
     {},
     {{"repoPath", Repo}, {"filePath", String}, {"content", String}},
     &cmd_write_conflict_result,
     Writes::Index},
    {"commit_changes",
     AsyncPool,
     {},
     {{"repoPath", Repo}, {"message", String}, {"identityName", String}, {"identityEmail", String}},
     &cmd_commit_changes,
     Writes::WorkTree,
     Runs::WorkerWrite},
    {"edit_commit_message",
     Sync,
     {},
     {{"repoPath", Repo}, {"commitHash", String}, {"message", String}},
     &cmd_edit_commit_message,
     Writes::WorkTree},
    {"get_global_commit_identity", AsyncPool, {}, {}, &cmd_get_global_commit_identity, Writes::Nothing},
    {"save_global_commit_identity",
     Sync,
     {},
     {{"name", String}, {"email", String}},
     &cmd_save_global_commit_identity,
     Writes::Nothing},
    {"create_stash", Sync, {}, {{"repoPath", Repo}, {"message", String}}, &cmd_create_stash, Writes::WorkTree},
    {"list_stashes", AsyncPool, {}, {{"repoPath", Repo}}, &cmd_list_stashes, Writes::Nothing},
    {"apply_stash",
     Sync,
     {},
     {{"repoPath", Repo}, {"reference", String}, {"restoreIndex", OptBool}},
     &cmd_apply_stash,
     Writes::WorkTree},
    {"pop_stash",
     Sync,
     {},
     {{"repoPath", Repo}, {"reference", String}, {"restoreIndex", OptBool}},
     &cmd_pop_stash,
     Writes::WorkTree},
    {"drop_stash", Sync, {}, {{"repoPath", Repo}, {"reference", String}}, &cmd_drop_stash, Writes::Stash},
    {"revert_commit",
     Sync,
     {},
     {{"repoPath", Repo}, {"commitHash", String}, {"mainline", OptU8}},
     &cmd_revert_commit,
     Writes::WorkTree},
    {"cherry_pick_commit",
     Sync,
     {},
     {{"repoPath", Repo}, {"commitHash", String}},
     &cmd_cherry_pick_commit,
     Writes::WorkTree},
    {"continue_cherry_pick", Sync, {}, {{"repoPath", Repo}}, &cmd_continue_cherry_pick, Writes::WorkTree},
    {"abort_cherry_pick",
     Sync,
     {},
     {{"repoPath", Repo}, {"keepChanges", OptBool}},
     &cmd_abort_cherry_pick,
     Writes::WorkTree},
    {"reset_to_commit",
     Sync,
     {},
     {{"repoPath", Repo}, {"commitHash", String}, {"mode", String}},
     &cmd_reset_to_commit,
     Writes::WorkTree},
};

}  // namespace

// The span points into kRows, which lives as long as the program, so callers may keep it. The
// table and its bodies are private to this namespace block, and this is their way out.
std::span<const CommandDef> working_tree_command_rows() { return kRows; }

}  // namespace tw::git
