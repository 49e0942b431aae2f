// The rebase commands (previews, starts, continue, skip, abort, cleanup): their rows of the
// command table and the bodies they name.
#include "command/app_handle.h"
#include "command/app_paths.h"
#include "command/command.h"
#include "command/coordinator_lock.h"
#include "command/operation_places.h"
#include "git/merge_operations/merge_store.h"
#include "git/rebase_operations/rebase_analysis.h"
#include "git/rebase_operations/rebase_continuation.h"
#include "git/rebase_operations/rebase_coordinator.h"
#include "git/rebase_operations/rebase_plan.h"
#include "git/rebase_operations/rebase_plan_commits.h"
#include "git/rebase_operations/rebase_start.h"
#include "git/rebase_operations/rebase_store.h"
#include "git/working_tree/identity.h"

namespace tw::git {
namespace {

using enum ArgType;
using enum Mode;
using namespace rebases;

constexpr const char* kBrokenLock = "No se pudo bloquear el coordinador de rebases.";

template <class Work>
Result<Json> with_lock(const CommandContext& ctx, Work work) {
  return with_coordinator_lock<RebaseCoordinator>(ctx, kBrokenLock, work);
}

// Whether a recorded rebase of the repository, or a pending merge of either branch, stands
// in the way of a new rebase.
Result<bool> blocked_by_pending_operation(const std::string& data_dir, const CommandContext& ctx) {
  const std::string& repo_path = ctx.args.str("repoPath");
  auto pending = find_rebase_operation(data_dir, repo_path, std::nullopt);
  if (!pending) return pending.err();
  if (pending.value()) return true;
  return merges::pending_merge_uses_branch(data_dir, repo_path,
                                           {ctx.args.str("sourceBranch"), ctx.args.str("baseBranch")});
}

Result<Json> cmd_preview_rebase(const CommandContext& ctx) {
  return with_lock(ctx, [&](const std::string& data_dir) -> Result<Json> {
    auto preview = analyze_rebase(ctx.args.repo("repoPath"), ctx.args.str("sourceBranch"), ctx.args.str("baseBranch"),
                                  system_git());
    if (!preview) return preview.err();
    auto blocked = blocked_by_pending_operation(data_dir, ctx);
    if (!blocked) return blocked.err();
    if (blocked.value()) mark_blocked_by_pending_operation(preview.value());
    return to_json(preview.value());
  });
}

Result<Json> cmd_preview_interactive_rebase(const CommandContext& ctx) {
  return with_lock(ctx, [&](const std::string& data_dir) -> Result<Json> {
    auto listed = list_rebase_commits(ctx.args.repo("repoPath"), ctx.args.str("sourceBranch"),
                                      ctx.args.str("baseBranch"), system_git());
    if (!listed) return listed.err();
    auto blocked = blocked_by_pending_operation(data_dir, ctx);
    if (!blocked) return blocked.err();
    if (blocked.value()) {
      mark_blocked_by_pending_operation(listed.value().preview);
      listed.value().commits.clear();
    }
    return to_json(listed.value());
  });
}

Result<Json> start(const CommandContext& ctx, std::optional<std::vector<RebaseTodoItem>> plan) {
  RebaseRequest request{ctx.args.str("repoPath"), ctx.args.repo("repoPath"), ctx.args.str("sourceBranch"),
                        ctx.args.str("baseBranch"), std::move(plan)};
  if (auto identity = require_commit_identity(request.root, system_git()); !identity) return identity.err();
  return with_lock(ctx, [&](const std::string& data_dir) -> Result<Json> {
    auto result = start_rebase_operation(data_dir, request, system_git());
    if (!result) return result.err();
    return to_json(result.value());
  });
}

Result<Json> cmd_rebase_branches(const CommandContext& ctx) { return start(ctx, std::nullopt); }

Result<Json> cmd_interactive_rebase(const CommandContext& ctx) {
  auto plan = plan_from_json(ctx.args.json("plan"));
  if (!plan) return plan.err();
  return start(ctx, std::move(plan).value());
}

template <class Step>
Result<Json> step_with_identity(const CommandContext& ctx, Step step) {
  const std::string& root = ctx.args.repo("repoPath");
  if (auto identity = require_commit_identity(root, system_git()); !identity) return identity.err();
  return with_lock(ctx, [&](const std::string& data_dir) -> Result<Json> {
    auto result = step(data_dir, ctx.args.str("repoPath"), root, ctx.args.opt_str("operationId"), system_git());
    if (!result) return result.err();
    return to_json(result.value());
  });
}

Result<Json> cmd_continue_rebase(const CommandContext& ctx) { return step_with_identity(ctx, continue_pending_rebase); }

Result<Json> cmd_skip_rebase(const CommandContext& ctx) { return step_with_identity(ctx, skip_pending_rebase); }

Result<Json> cmd_abort_rebase(const CommandContext& ctx) {
  return with_lock(ctx, [&](const std::string& data_dir) -> Result<Json> {
    auto result = abort_pending_rebase(data_dir, ctx.args.str("repoPath"), ctx.args.resolved_repo("repoPath"),
                                       ctx.args.opt_str("operationId"), system_git());
    if (!result) return result.err();
    return to_json(result.value());
  });
}

Result<Json> cmd_cleanup_rebase_operation(const CommandContext& ctx) {
  return with_lock(ctx, [&](const std::string& data_dir) -> Result<Json> {
    auto cleaned = cleanup_failed_rebase(data_dir, ctx.args.str("repoPath"), ctx.args.str("operationId"), system_git());
    if (!cleaned) return cleaned.err();
    // `null`, or the sentence naming where what the user left in the temporary worktree went.
    if (cleaned.value().empty()) return Json(nullptr);
    return Json(std::move(cleaned).value());
  });
}

// Every merge and rebase command runs on the blocking pool, never on the main thread: a merge of
// many files or a long rebase would otherwise freeze the window (and its progress) until it ends.
// Where a way out of a rebase writes, from its record.
std::vector<GatePlace> rebase_places(const CommandContext& ctx, const std::optional<std::string>& operation_id,
                                     Writes in_place, Writes isolated) {
  return recorded_operation_places(ctx, operation_id, in_place, isolated, find_rebase_operation, owned_rebase_worktree);
}

template <Writes kInPlace, Writes kIsolated>
std::vector<GatePlace> pending_rebase_places(const CommandContext& ctx) {
  return rebase_places(ctx, ctx.args.opt_str("operationId"), kInPlace, kIsolated);
}

// A cleanup removes an isolated rebase's worktree whole, or only the record of one in place,
// after it settles a rebase Git left finished there: HEAD put back on its branch and Git's state
// removed, as Git would have ended it.
std::vector<GatePlace> recorded_rebase_places(const CommandContext& ctx) {
  return rebase_places(ctx, ctx.args.str("operationId"), Writes::WorkTree, Writes::Removal);
}

constexpr CommandDef kRows[] = {
    {"preview_rebase",
     AsyncPool,
     {StateNeed::RebaseCoordinator},
     {{"repoPath", Repo}, {"sourceBranch", String}, {"baseBranch", String}},
     &cmd_preview_rebase,
     Writes::Nothing},
    {"preview_interactive_rebase",
     AsyncPool,
     {StateNeed::RebaseCoordinator},
     {{"repoPath", Repo}, {"sourceBranch", String}, {"baseBranch", String}},
     &cmd_preview_interactive_rebase,
     Writes::Nothing},
    {"rebase_branches",
     AsyncPool,
     {StateNeed::RebaseCoordinator},
     {{"repoPath", Repo}, {"sourceBranch", String}, {"baseBranch", String}},
     &cmd_rebase_branches,
     Writes::WorkTree},
    {"interactive_rebase",
     AsyncPool,
     {StateNeed::RebaseCoordinator},
     {{"repoPath", Repo}, {"sourceBranch", String}, {"baseBranch", String}, {"plan", PlanList}},
     &cmd_interactive_rebase,
     Writes::WorkTree},
    {"continue_rebase",
     AsyncPool,
     {StateNeed::RebaseCoordinator},
     {{"repoPath", Repo}, {"operationId", OptString}},
     &cmd_continue_rebase,
     {Writes::WorkTree, &pending_rebase_places<Writes::WorkTree, Writes::WorkTree>}},
    {"skip_rebase",
     AsyncPool,
     {StateNeed::RebaseCoordinator},
     {{"repoPath", Repo}, {"operationId", OptString}},
     &cmd_skip_rebase,
     {Writes::WorkTree, &pending_rebase_places<Writes::WorkTree, Writes::WorkTree>}},
    // The repository of a recorded rebase may be gone: its path is read as text, not resolved.
    {"abort_rebase",
     AsyncPool,
     {StateNeed::RebaseCoordinator},
     {{"repoPath", GoneRepo}, {"operationId", OptString}},
     &cmd_abort_rebase,
     {Writes::WorkTree, &pending_rebase_places<Writes::WorkTree, Writes::Removal>}},
    {"cleanup_rebase_operation",
     AsyncPool,
     {StateNeed::RebaseCoordinator},
     {{"repoPath", GoneRepo}, {"operationId", String}},
     &cmd_cleanup_rebase_operation,
     {Writes::WorkTree, &recorded_rebase_places}},
};

}  // namespace

std::span<const CommandDef> rebase_command_rows() { return kRows; }

}  // namespace tw::git
