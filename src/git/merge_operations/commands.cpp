// The merge commands (previews, merges, pending merges): their rows of the command table and
// the bodies they name.
#include "command/app_handle.h"
#include "command/app_paths.h"
#include "command/command.h"
#include "command/coordinator_lock.h"
#include "command/operation_places.h"
#include "git/merge_operations/merge_analysis.h"
#include "git/merge_operations/merge_coordinator.h"
#include "git/merge_operations/merge_execution.h"
#include "git/merge_operations/merge_store.h"
#include "git/merge_operations/pending_merges.h"
#include "git/working_tree/identity.h"

namespace tw::git {
namespace {

using enum ArgType;
using enum Mode;
using namespace merges;

constexpr const char* kBrokenLock = "No se pudo bloquear el coordinador de merges.";

MergeRequest request_of(const CommandContext& ctx, std::string strategy) {
  return MergeRequest{ctx.args.str("repoPath"), ctx.args.repo("repoPath"), ctx.args.str("sourceBranch"),
                      ctx.args.str("targetBranch"), std::move(strategy)};
}

template <class Work>
Result<Json> with_lock(const CommandContext& ctx, Work work) {
  return with_coordinator_lock<MergeCoordinator>(ctx, kBrokenLock, work);
}

// Analyses and starts the merge under the coordinator's lock.
Result<Json> start_locked(const CommandContext& ctx, const MergeRequest& request,
                          const MergeStartCheck& check = nullptr) {
  return with_lock(ctx, [&](const std::string& data_dir) -> Result<Json> {
    auto result = start_merge_operation(data_dir, request, system_git(), check);
    if (!result) return result.err();
    return to_json(result.value());
  });
}

Result<Json> preview_answer(const CommandContext& ctx, std::string_view strategy) {
  auto preview = analyze_merge(ctx.args.repo("repoPath"), ctx.args.str("sourceBranch"), ctx.args.str("targetBranch"),
                               strategy, system_git());
  if (!preview) return preview.err();
  return to_json(preview.value());
}

Result<Json> cmd_preview_merge(const CommandContext& ctx) {
  return preview_answer(ctx, ctx.args.opt_str("strategy").value_or(std::string(kStrategyAutomatic)));
}

Result<Json> cmd_preview_fast_forward_branch(const CommandContext& ctx) {
  return preview_answer(ctx, kStrategyFastForwardOnly);
}

Result<Json> cmd_merge_branches(const CommandContext& ctx) {
  return start_locked(ctx, request_of(ctx, ctx.args.opt_str("strategy").value_or(std::string(kStrategyAutomatic))));
}

// The fast-forward's own refusals, before those of every merge start.
Status refuse_unless_fast_forward(const MergeRequest& request, const MergePreview& p) {
  if (p.status == "up-to-date")
    return Err(ErrKind::Validation, "«" + request.target + "» ya está actualizada con «" + request.source + "».");
  // Both branches have commits of their own: the same kind a pull that cannot fast-forward has.
  if (p.status != "fast-forward")
    return Err(ErrKind::Diverged,
               p.unavailable_reason.value_or("Las ramas divergieron; no es posible un fast-forward."));
  if (!p.can_merge)
    return Err(ErrKind::Validation, p.unavailable_reason.value_or("No se puede avanzar la rama base en este momento."));
  return ok_status();
}

Result<Json> cmd_fast_forward_branch(const CommandContext& ctx) {
  const MergeRequest request = request_of(ctx, std::string(kStrategyFastForwardOnly));
  return start_locked(ctx, request, [&](const MergePreview& p) { return refuse_unless_fast_forward(request, p); });
}

// A plain merge into the workspace's branch, recorded while its Git runs as the merges of
// merge_branches are, so under the coordinator's lock (its records are the coordinator's).
Result<Json> cmd_merge_branch(const CommandContext& ctx) {
  const std::string& root = ctx.args.repo("repoPath");
  if (auto identity = require_commit_identity(root, system_git()); !identity) return identity.err();
  return with_lock(ctx, [&](const std::string& data_dir) -> Result<Json> {
    auto merged = merge_in_workspace_recorded(data_dir, ctx.args.str("repoPath"), root, ctx.args.str("sourceBranch"),
                                              kStrategyAutomatic, system_git());
    if (!merged) return merged.err();
    return Json(std::move(merged).value());
  });
}

Result<Json> cmd_get_pending_merge(const CommandContext& ctx) {
  return with_lock(ctx, [&](const std::string& data_dir) -> Result<Json> {
    auto pending = refresh_pending_merge(data_dir, ctx.args.str("repoPath"), system_git());
    if (!pending) return pending.err();
    return pending.value() ? to_json(*pending.value()) : Json(nullptr);
  });
}

Result<Json> cmd_continue_merge(const CommandContext& ctx) {
  const std::string& root = ctx.args.repo("repoPath");
  if (auto identity = require_commit_identity(root, system_git()); !identity) return identity.err();
  return with_lock(ctx, [&](const std::string& data_dir) -> Result<Json> {
    auto result =
        continue_pending_merge(data_dir, ctx.args.str("repoPath"), root, ctx.args.opt_str("operationId"), system_git());
    if (!result) return result.err();
    return to_json(result.value());
  });
}

Result<Json> cmd_abort_merge(const CommandContext& ctx) {
  return with_lock(ctx, [&](const std::string& data_dir) -> Result<Json> {
    auto result = abort_pending_merge(data_dir, ctx.args.str("repoPath"), ctx.args.resolved_repo("repoPath"),
                                      ctx.args.opt_str("operationId"), system_git());
    if (!result) return result.err();
    return to_json(result.value());
  });
}

Result<Json> cmd_cleanup_merge_operation(const CommandContext& ctx) {
  return with_lock(ctx, [&](const std::string& data_dir) -> Result<Json> {
    auto cleaned = cleanup_failed_merge(data_dir, ctx.args.str("repoPath"), ctx.args.str("operationId"), system_git());
    if (!cleaned) return cleaned.err();
    // `null`, or the sentence naming where what the user left in the temporary worktree went.
    if (cleaned.value().empty()) return Json(nullptr);
    return Json(std::move(cleaned).value());
  });
}

// Where a way out of a merge writes, from its record.
std::vector<GatePlace> merge_places(const CommandContext& ctx, const std::optional<std::string>& operation_id,
                                    Writes in_place, Writes isolated) {
  return recorded_operation_places(ctx, operation_id, in_place, isolated, find_merge_operation, owned_merge_worktree);
}

template <Writes kInPlace, Writes kIsolated>
std::vector<GatePlace> pending_merge_places(const CommandContext& ctx) {
  return merge_places(ctx, ctx.args.opt_str("operationId"), kInPlace, kIsolated);
}

// The check of a pending merge looks where the repository's latest record runs.
std::vector<GatePlace> latest_merge_places(const CommandContext& ctx) {
  return merge_places(ctx, std::nullopt, Writes::Removal, Writes::Removal);
}

// A cleanup removes an isolated merge's worktree whole, or only the record of one in place.
std::vector<GatePlace> recorded_merge_places(const CommandContext& ctx) {
  return merge_places(ctx, ctx.args.str("operationId"), Writes::Removal, Writes::Removal);
}

// Every merge and rebase command runs on the blocking pool, never on the main thread: a merge of
// many files or a long rebase would otherwise freeze the window (and its progress) until it ends.
constexpr CommandDef kRows[] = {
    {"preview_merge",
     AsyncPool,
     {},
     {{"repoPath", Repo}, {"sourceBranch", String}, {"targetBranch", String}, {"strategy", OptString}},
     &cmd_preview_merge,
     Writes::Nothing},
    {"preview_fast_forward_branch",
     AsyncPool,
     {},
     {{"repoPath", Repo}, {"sourceBranch", String}, {"targetBranch", String}},
     &cmd_preview_fast_forward_branch,
     Writes::Nothing},
    {"merge_branches",
     AsyncPool,
     {StateNeed::MergeCoordinator},
     {{"repoPath", Repo}, {"sourceBranch", String}, {"targetBranch", String}, {"strategy", OptString}},
     &cmd_merge_branches,
     Writes::WorkTree,
     Runs::WorkerWrite},
    {"fast_forward_branch",
     AsyncPool,
     {StateNeed::MergeCoordinator},
     {{"repoPath", Repo}, {"sourceBranch", String}, {"targetBranch", String}},
     &cmd_fast_forward_branch,
     Writes::WorkTree,
     Runs::WorkerWrite},
    {"merge_branch",
     AsyncPool,
     {},
     {{"repoPath", Repo}, {"sourceBranch", String}},
     &cmd_merge_branch,
     Writes::WorkTree,
     Runs::WorkerWrite},
    // The repository of a pending merge may be gone, and the operation files name a repository
    // by the path text as received (args.str): these rows take a repository that may be gone.
    // Removes the worktree of an isolated merge that landed; the gate tells it, in place too,
    // that a Git still works there.
    {"get_pending_merge",
     AsyncPool,
     {StateNeed::MergeCoordinator},
     {{"repoPath", GoneRepo}},
     &cmd_get_pending_merge,
     settling(Writes::Removal, &latest_merge_places)},
    {"continue_merge",
     AsyncPool,
     {StateNeed::MergeCoordinator},
     {{"repoPath", Repo}, {"operationId", OptString}},
     &cmd_continue_merge,
     {Writes::WorkTree, &pending_merge_places<Writes::WorkTree, Writes::WorkTree>},
     Runs::WorkerWrite},
    {"abort_merge",
     AsyncPool,
     {StateNeed::MergeCoordinator},
     {{"repoPath", GoneRepo}, {"operationId", OptString}},
     &cmd_abort_merge,
     {Writes::WorkTree, &pending_merge_places<Writes::WorkTree, Writes::Removal>}},
    {"cleanup_merge_operation",
     AsyncPool,
     {StateNeed::MergeCoordinator},
     {{"repoPath", GoneRepo}, {"operationId", String}},
     &cmd_cleanup_merge_operation,
     {Writes::Removal, &recorded_merge_places}},
};

}  // namespace

std::span<const CommandDef> merge_command_rows() { return kRows; }

}  // namespace tw::git
