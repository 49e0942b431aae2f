/*
 * Adapts the commit, identity, stash and history commands to the functions that do the work. Most
 * bodies pass the arguments on and answer with the text they get back; the identity commands
 * answer records and the stash list an array. Failures are returned as they come.
 */
#include "git/validators.h"
#include "git/working_tree/answers.h"
#include "git/working_tree/commands.h"
#include "git/working_tree/commit.h"
#include "git/working_tree/history_operations.h"
#include "git/working_tree/identity.h"
#include "git/working_tree/stashes.h"

namespace tw::git {

Result<Json> cmd_commit_changes(const CommandContext& ctx) {
  // The commit starts from the top-level folder, not from the path received: for a repository at
  // "/r", a call with "/r/src" commits in "/r". A folder outside any repository ends here.
  auto root = resolve_repository_root(ctx.args.str("repoPath"));
  if (!root) return Err(root.error());
  return text_answer(create_commit(root.value(), ctx.args.str("message"), ctx.args.str("identityName"),
                                   ctx.args.str("identityEmail")));
}

Result<Json> cmd_edit_commit_message(const CommandContext& ctx) {
  return text_answer(edit_commit_message(ctx.args.str("repoPath"), ctx.args.str("commitHash"), ctx.args.str("message")));
}

// Cannot fail at this level, so the identity is converted without a check.
Result<Json> cmd_get_global_commit_identity(const CommandContext&) { return to_json(global_commit_identity()); }

Result<Json> cmd_save_global_commit_identity(const CommandContext& ctx) {
  auto saved = save_global_commit_identity(ctx.args.str("name"), ctx.args.str("email"));
  if (!saved) return Err(saved.error());
  return to_json(saved.value());
}

Result<Json> cmd_create_stash(const CommandContext& ctx) {
  return text_answer(create_stash(ctx.args.str("repoPath"), ctx.args.str("message")));
}

Result<Json> cmd_list_stashes(const CommandContext& ctx) {
  auto entries = list_stashes(ctx.args.str("repoPath"));
  if (!entries) return Err(entries.error());
  // With no stashes the answer is an empty array, not null.
  Json out = Json::array();
  for (const StashEntry& entry : entries.value()) out.push_back(to_json(entry));
  return out;
}

Result<Json> cmd_apply_stash(const CommandContext& ctx) {
  return text_answer(apply_stash(ctx.args.str("repoPath"), ctx.args.str("reference")));
}

Result<Json> cmd_pop_stash(const CommandContext& ctx) {
  return text_answer(pop_stash(ctx.args.str("repoPath"), ctx.args.str("reference")));
}

Result<Json> cmd_drop_stash(const CommandContext& ctx) {
  return text_answer(drop_stash(ctx.args.str("repoPath"), ctx.args.str("reference")));
}

// `mainline` is passed on as optional; Git needs it to revert a merge commit, to know which parent
// to keep.
Result<Json> cmd_revert_commit(const CommandContext& ctx) {
  return text_answer(revert_commit(ctx.args.str("repoPath"), ctx.args.str("commitHash"), ctx.args.opt_uint("mainline")));
}

Result<Json> cmd_cherry_pick_commit(const CommandContext& ctx) {
  return text_answer(cherry_pick_commit(ctx.args.str("repoPath"), ctx.args.str("commitHash")));
}

// No hash is given, since the pick under way belongs to the repository.
Result<Json> cmd_continue_cherry_pick(const CommandContext& ctx) {
  return text_answer(continue_cherry_pick(ctx.args.str("repoPath")));
}

Result<Json> cmd_abort_cherry_pick(const CommandContext& ctx) {
  return text_answer(abort_cherry_pick(ctx.args.str("repoPath")));
}

// `mode` is plain text here; reset_to_commit has to refuse unknown values.
Result<Json> cmd_reset_to_commit(const CommandContext& ctx) {
  return text_answer(reset_to_commit(ctx.args.str("repoPath"), ctx.args.str("commitHash"), ctx.args.str("mode")));
}

}  // namespace tw::git
