/*
 * Works out what merging one local branch into another would do, and whether it may start. A
 * request passes through the strategy check, the branch list, any operation already in progress
 * and the commit counts; those counts choose the status, and the worktree lookup and the strategy
 * then decide what blocks the merge. Refusals that make an analysis meaningless come back as
 * errors, while a merge that is merely unavailable still yields a full preview carrying its
 * reason.
 */
#include "git/merge_operations/merge_analysis.h"

#include <fmt/format.h>

#include "core/text.h"
#include "git/branch_checks.h"
#include "git/comparison.h"
#include "git/remotes/push.h"
#include "git/repository_state.h"
#include "git/runner.h"
#include "git/status.h"
#include "git/validators.h"
#include "git/worktrees/worktree_list.h"

namespace tw::git::merges {

Json to_json(const MergePreview& preview) {
  Json out = Json::object();
  out["sourceBranch"] = preview.source_branch;
  out["targetBranch"] = preview.target_branch;
  out["workspaceBranch"] = preview.workspace_branch;
  out["commitsToIntegrate"] = preview.commits_to_integrate;
  out["targetOnlyCommits"] = preview.target_only_commits;
  out["status"] = preview.status;
  out["willCreateMergeCommit"] = preview.will_create_merge_commit;
  out["workspaceDirty"] = preview.workspace_dirty;
  out["requiresIsolatedWorktree"] = preview.requires_isolated_worktree;
  out["targetWorktreePath"] = optional_json(preview.target_worktree_path);
  out["canMerge"] = preview.can_merge;
  out["unavailableReason"] = optional_json(preview.unavailable_reason);
  return out;
}

Status validate_merge_strategy(std::string_view strategy) {
  if (strategy == kStrategyAutomatic || strategy == kStrategyNoFastForward || strategy == kStrategyFastForwardOnly)
    return ok_status();
  return Err(ErrKind::Validation, "La estrategia de merge seleccionada no es válida.");
}

// Reads the two counts of `rev-list --left-right --count`: "3 4" means three commits only on the
// left side and four only on the right. The caller puts the target on the left, so swapping the
// sides there would swap the meaning here. Pieces after the second are ignored.
Result<BranchDistance> parse_branch_distance(std::string_view output) {
  std::vector<std::string_view> pieces = split_whitespace(output);
  if (pieces.empty()) return Err(ErrKind::Git, "Git no devolvió la relación entre las ramas.");
  auto left = parse_u32(pieces[0]);
  if (!left) return Err(ErrKind::Git, invalid_commit_count_error());
  if (pieces.size() < 2) return Err(ErrKind::Git, "Git no devolvió los commits que se integrarían.");
  auto right = parse_u32(pieces[1]);
  if (!right) return Err(ErrKind::Git, invalid_commit_count_error());
  return BranchDistance{*left, *right};
}

Result<MergeAnalysis> analyse_merge_branches(std::string_view root, std::string_view source, std::string_view target,
                                             std::string_view strategy, GitRunner& git) {
  if (auto valid = validate_merge_strategy(strategy); !valid) return valid.err();
  auto branches = operations::read_operation_branches(root, source, target, git);
  if (!branches) return branches.err();
  if (auto operation = operation_in_progress(root, git))
    return Err::busy(
        *operation,
        fmt::format("Ya hay un {} pendiente. Resuélvelo o abórtalo antes de analizar otro merge.", *operation));
  auto workspace = operations::workspace_branch(root, branches.value(), git);
  if (!workspace) return workspace.err();
  // A branch compared with itself counts 0 and 0, and would otherwise pass for "up-to-date".
  if (source == target) return Err(ErrKind::Validation, "La rama origen debe ser distinta de la rama destino.");
  for (std::string_view branch : {source, target})
    if (auto exists = operations::require_listed_branch(branches.value(), branch); !exists) return exists.err();

  // Full reference names, so a tag that shares a branch's name is never counted instead.
  auto counted = run_git(
      git, root,
      {"rev-list", "--left-right", "--count", fmt::format("refs/heads/{}...refs/heads/{}", target, source), "--"});
  if (!counted) return counted.err();
  auto distance = parse_branch_distance(counted.value());
  if (!distance) return distance.err();

  // The branch list is moved out here, so `branches` must not be read below this line.
  MergeAnalysis analysis{MergePreview{}, std::move(branches).value()};
  MergePreview& preview = analysis.preview;
  preview.source_branch = std::string(source);
  preview.target_branch = std::string(target);
  preview.workspace_branch = workspace.value();
  preview.target_only_commits = distance.value().target_only;
  preview.commits_to_integrate = distance.value().to_integrate;
  // The order matters: with nothing to integrate the status is "up-to-date" even when the target
  // is ahead. Target-only 3 and to-integrate 0 give "up-to-date", 0 and 4 "fast-forward", 3 and 4
  // "merge".
  if (preview.commits_to_integrate == 0)
    preview.status = "up-to-date";
  else if (preview.target_only_commits == 0)
    preview.status = "fast-forward";
  else
    preview.status = "merge";

  // A target that is not the workspace's branch needs a worktree of its own, and one already open
  // in another worktree blocks the merge.
  if (preview.workspace_branch != target) {
    preview.requires_isolated_worktree = true;
    auto elsewhere = find_worktree_for_branch(root, target, git);
    if (!elsewhere) return elsewhere.err();
    if (elsewhere.value()) {
      preview.target_worktree_path = *elsewhere.value();
      preview.unavailable_reason =
          fmt::format("{} ya está abierta en otro worktree ({}). Tarnwick no modificará ese workspace automáticamente.",
                      target, *elsewhere.value());
    }
  }
  const bool fast_forward_only = strategy == kStrategyFastForwardOnly;
  // The worktree reason, when set, is kept: only one reason is reported.
  if (!preview.unavailable_reason && fast_forward_only && preview.status == "merge")
    preview.unavailable_reason =
        fmt::format("No se puede avanzar «{}» hasta «{}» porque ambas ramas tienen commits propios.", target, source);
  // With 0 target-only commits and 4 to integrate, the automatic strategy makes no merge commit
  // and no-fast-forward makes one.
  preview.will_create_merge_commit = preview.commits_to_integrate > 0 && !fast_forward_only &&
                                     (preview.status == "merge" || strategy == kStrategyNoFastForward);

  auto status = read_working_tree_status(root, git);
  if (!status) return status.err();
  // Uncommitted changes are reported but do not clear `can_merge`.
  preview.workspace_dirty = !status.value().clean;
  // An "up-to-date" preview can also have `can_merge` true, so callers that need something to
  // integrate must look at `status` too.
  preview.can_merge = !preview.unavailable_reason.has_value();
  return analysis;
}

Result<MergePreview> analyze_merge(std::string_view root, std::string_view source, std::string_view target,
                                   std::string_view strategy, GitRunner& git) {
  auto analysis = analyse_merge_branches(root, source, target, strategy, git);
  if (!analysis) return analysis.err();
  return std::move(analysis.value().preview);
}

}  // namespace tw::git::merges
