/*
 * Adapts the file, hunk, folder and conflict commands to the functions that do the work. Each body
 * reads its arguments by name, makes one call and converts the result: the changes answer null,
 * and reading the conflict versions answers a record. No argument is checked here, so bad paths,
 * kinds or sides must be refused by the function called.
 */
#include "git/working_tree/answers.h"
#include "git/working_tree/commands.h"
#include "git/working_tree/conflicts.h"
#include "git/working_tree/folder_actions.h"
#include "git/working_tree/hunk_patch.h"
#include "git/working_tree/staging.h"

namespace tw::git {
namespace {

// Filled by position: repository, file, then the old path, which may be absent.
FileTarget target_of(const Args& args) {
  return {args.str("repoPath"), args.str("filePath"), args.opt_str("oldPath")};
}

}  // namespace

Result<Json> cmd_stage_file(const CommandContext& ctx) { return null_answer(stage_file(target_of(ctx.args))); }

Result<Json> cmd_unstage_file(const CommandContext& ctx) { return null_answer(unstage_file(target_of(ctx.args))); }

Result<Json> cmd_unstage_all_files(const CommandContext& ctx) {
  return null_answer(unstage_all_files(ctx.args.str("repoPath")));
}

Result<Json> cmd_discard_file(const CommandContext& ctx) {
  return null_answer(discard_file(target_of(ctx.args), ctx.args.str("kind")));
}

// `reverse` picks the direction of the patch; the discard command below has no such choice.
Result<Json> cmd_apply_file_hunk(const CommandContext& ctx) {
  return null_answer(apply_file_hunk(target_of(ctx.args), ctx.args.str("patch"), ctx.args.flag("reverse")));
}

Result<Json> cmd_discard_file_hunk(const CommandContext& ctx) {
  return null_answer(discard_file_hunk(target_of(ctx.args), ctx.args.str("patch")));
}

Result<Json> cmd_change_repository_folder(const CommandContext& ctx) {
  return null_answer(
      change_repository_folder(ctx.args.str("repoPath"), ctx.args.str("folderPath"), ctx.args.str("action")));
}

Result<Json> cmd_get_conflict_versions(const CommandContext& ctx) {
  auto versions = get_conflict_versions(ctx.args.str("repoPath"), ctx.args.str("filePath"));
  // The error is returned before value() is read, which would be invalid on a failed result.
  if (!versions) return Err(versions.error());
  return to_json(versions.value());
}

Result<Json> cmd_resolve_conflict(const CommandContext& ctx) {
  return null_answer(resolve_conflict(ctx.args.str("repoPath"), ctx.args.str("filePath"), ctx.args.str("side")));
}

Result<Json> cmd_write_conflict_result(const CommandContext& ctx) {
  return null_answer(
      write_conflict_result(ctx.args.str("repoPath"), ctx.args.str("filePath"), ctx.args.str("content")));
}

}  // namespace tw::git
