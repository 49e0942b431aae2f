#include "git/merge_operations/pending_merges.h"

#include <fmt/format.h>

#include "core/text.h"
#include "git/branch_tip.h"
#include "git/folder_check.h"
#include "git/merge_operations/in_place_records.h"
#include "git/merge_operations/merge_execution.h"
#include "git/merge_operations/merge_index.h"
#include "git/merge_operations/merge_log.h"
#include "git/merge_operations/merge_store.h"
#include "git/operation_files.h"
#include "git/operations/git_at_work.h"
#include "git/operations/orphaned_worktree.h"
#include "git/operations/reset_blockers.h"
#include "git/operations/stop_work.h"
#include "git/operations/worktree_list.h"
#include "git/runner.h"
#include "git/served_command.h"
#include "git/validators.h"

namespace tw::git::merges {

using operations::git_knows_worktree;
using operations::remove_orphaned_worktree;
using operations::remove_settled_worktree;
using operations::worktree_has_conflicts;

namespace {

constexpr const char* kRepositoryGone = "El repositorio original ya no existe.";
constexpr const char* kWorktreeGone = "El worktree temporal ya no existe.";
constexpr const char* kWorktreeUnknown = "Git ya no reconoce el worktree temporal.";
constexpr const char* kMergeLost = "Git no conserva un merge activo en el worktree temporal.";
constexpr const char* kConflictsLeft = "Todavía hay archivos con conflictos sin resolver.";

Result<std::string> worktree_head(std::string_view folder, GitRunner& git) {
  return trim_git_output(run_git(git, folder, {"rev-parse", "--verify", "HEAD"}));
}

// A merge the application did not start (a `git merge` run in a terminal, waiting in one of its
// hooks) while its Git still works: answered as waiting, a record made for the answer and never
// stored, so that nothing offers a step that would start a second Git on it. None otherwise.
Result<std::optional<MergeOperation>> unrecorded_waiting(std::string_view repo_path) {
  const std::string repo(repo_path);
  // Every opening of a repository asks: MERGE_HEAD is looked for on disk before anything dearer.
  if (!git_state_exists(repo, "MERGE_HEAD")) return std::optional<MergeOperation>{};
  const std::optional<GateRefusal> gate = open_write_gate();
  if (!gate || !gate->git_at_work) return std::optional<MergeOperation>{};
  MergeOperation operation;
  operation.repository_id = repository_id(repo_path);
  operation.repository_path = repo;
  operation.status = std::string(kMergeWaiting);
  operation.failure_detail = operations::still_working_on("merge");
  return std::optional<MergeOperation>(std::move(operation));
}

Result<std::optional<MergeOperation>> answer_record(std::string_view data_dir, MergeOperation& operation) {
  if (auto stored = store_merge_operation(data_dir, operation); !stored) return stored.err();
  return std::optional<MergeOperation>(operation);
}

Result<std::optional<MergeOperation>> answer_failed(std::string_view data_dir, MergeOperation& operation,
                                                    std::string detail) {
  operation.status = std::string(kMergeFailed);
  operation.failure_detail = std::move(detail);
  return answer_record(data_dir, operation);
}

// Whether the record's merge is in its target branch: the branch moved on from the commit it
// had at the start and, when the worktree still shows a MERGE_HEAD, its tip is the merge commit
// of the two (Git killed between writing that commit and ending the merge leaves MERGE_HEAD).
Result<bool> merge_landed(std::string_view repo, const MergeOperation& operation, const std::string& folder,
                          GitRunner& git) {
  auto target = read_branch_tip(repo, operation.target_branch, git);
  if (!target) return target.err();
  if (target.value() == operation.target_head_before) return false;
  if (!is_folder(folder)) return true;
  auto merging = trim_git_output(run_git(git, folder, {"rev-parse", "-q", "--verify", "MERGE_HEAD"}));
  if (!merging || merging.value().empty()) return true;
  auto parents = run_git(git, repo, {"rev-list", "--no-walk", "--parents", target.value()});
  return parents && trim_git_output(parents.value()) ==
                        target.value() + " " + operation.target_head_before + " " + merging.value();
}

// Whether the hidden worktree itself committed the merge and nothing else moved the target: the
// target's tip is that worktree's HEAD, a merge commit whose first parent is where the target
// was when the merge started.
Result<bool> merge_committed_in_worktree(std::string_view repo, const MergeOperation& operation,
                                         const std::string& folder, GitRunner& git) {
  auto target = read_branch_tip(repo, operation.target_branch, git);
  if (!target) return target.err();
  if (target.value() == operation.target_head_before) return false;
  auto head = trim_git_output(run_git(git, folder, {"rev-parse", "-q", "--verify", "HEAD"}));
  if (!head || head.value() != target.value()) return false;
  auto parents = trim_git_output(run_git(git, repo, {"rev-list", "--no-walk", "--parents", target.value()}));
  if (!parents) return parents.err();
  const std::vector<std::string_view> words = split_whitespace(parents.value());
  return words.size() == 3 && words[1] == operation.target_head_before;
}

// A merge found in its target branch: the record is completed, the worktree goes (what the user
// left there moved aside first, and named in `kept`) and the record is removed: none, or, when
// something was moved aside, the record answered (no longer stored) as "completed" with the
// sentence naming where it went as its detail. When the worktree cannot go, the record turns
// "failed" with what was found, for the user's cleanup.
Result<std::optional<MergeOperation>> finish_landed(std::string_view data_dir, std::string_view repo,
                                                    MergeOperation& operation, GitRunner& git,
                                                    const std::optional<GateRefusal>& shut = std::nullopt,
                                                    operations::KeptLeftovers* kept = nullptr) {
  operation.status = std::string(kMergeCompleted);
  if (auto stored = store_merge_operation(data_dir, operation); !stored) return stored.err();
  log_merge_event(operation, "recovered", "merge commit found in the target branch");
  // The worktree goes only once the gate is open.
  operations::KeptLeftovers moved;
  auto cleaned = shut ? Status(shut->refusal) : cleanup_merge_worktree(data_dir, operation, repo, git, &moved);
  if (cleaned) {
    if (kept) *kept = moved;
    if (moved.notice.empty()) return std::optional<MergeOperation>{};
    MergeOperation answered = operation;
    answered.failure_detail = moved.notice;
    return std::optional<MergeOperation>(std::move(answered));
  }
  return answer_failed(data_dir, operation,
                       fmt::format("El merge ya está en «{}», pero no se pudo quitar el worktree temporal: {} "
                                   "Limpia la operación para quitarlo.",
                                   operation.target_branch, cleaned.error()));
}

// The answer of a continue or abort that found the merge already in its target branch.
Result<MergeOperationResult> landed_answer(std::string_view data_dir, std::string_view repo, MergeOperation operation,
                                           GitRunner& git) {
  operations::KeptLeftovers kept;
  auto finished = finish_landed(data_dir, repo, operation, git, std::nullopt, &kept);
  if (!finished) return finished.err();
  if (finished.value() && finished.value()->status != kMergeCompleted)
    return Err(ErrKind::Validation, *operation.failure_detail);
  return MergeOperationResult{
      std::string(kMergeCompleted),
      operations::joined_notice(
          fmt::format("El merge ya estaba confirmado en «{}»; se quitó el worktree temporal.", operation.target_branch),
          kept.notice),
      std::move(operation), std::move(kept.set_aside)};
}

// Whether the merge Git shows at `root` is already committed: HEAD is a merge commit whose
// second parent is MERGE_HEAD. Git killed after it wrote that commit and before it cleared its
// merge state (during the post-merge hook, or on writing to an application that is gone) leaves
// this; a merge still to commit never has its MERGE_HEAD inside HEAD.
Result<bool> merge_already_committed(std::string_view root, GitRunner& git) {
  auto merging = trim_git_output(run_git(git, root, {"rev-parse", "-q", "--verify", "MERGE_HEAD^{commit}"}));
  if (!merging) return merging.err();
  auto second = trim_git_output(run_git(git, root, {"rev-list", "--no-walk", "--parents", "HEAD"}));
  if (!second) return second.err();
  const std::vector<std::string_view> hashes = split_whitespace(second.value());
  return hashes.size() >= 3 && hashes[2] == merging.value();
}

// The answer of a continue or abort that found the merge at `root` already committed: Git's
// leftover merge state is cleared with `git merge --quit`, which leaves the branch, the index
// and the files as they are.
Result<MergeOperationResult> clear_committed_merge(std::string_view root, GitRunner& git) {
  if (auto quit = run_git(git, root, {"merge", "--quit"}); !quit) return quit.err();
  return MergeOperationResult{
      std::string(kMergeCompleted),
      "El merge ya estaba confirmado; se limpió el estado de merge que Git había dejado pendiente.", std::nullopt};
}

// `root` when Git shows a merge in progress there; otherwise `nothing` is the error.
Result<std::string> pending_in_place(std::string_view root, const char* nothing, GitRunner& git) {
  if (!has_merge_head(root, git)) return Err(ErrKind::Validation, nothing);
  return std::string(root);
}

Result<MergeOperationResult> continue_in_place(std::string_view root_path, GitRunner& git) {
  // The row's gate has asked first: a Git that has written the merge commit and runs its hooks
  // has already taken the merge state away, and still works there.
  auto root = pending_in_place(root_path, "No hay un merge pendiente para continuar.", git);
  if (!root) return root.err();
  auto committed_before = merge_already_committed(root.value(), git);
  if (!committed_before) return committed_before.err();
  if (committed_before.value()) return clear_committed_merge(root.value(), git);
  auto conflicts = worktree_has_conflicts(root.value(), git);
  if (!conflicts) return conflicts.err();
  if (conflicts.value()) return Err(ErrKind::Conflict, kConflictsLeft);
  if (auto holds = require_merge_in_index(root.value(), git); !holds) return holds.err();
  // Git's prepared message lists the conflicts as comment lines; they are stripped as an edited
  // message would be, whatever cleanup the user's configuration names.
  auto committed = trim_git_output(run_git(git, root.value(), {"commit", "--no-edit", "--cleanup=strip"}));
  if (!committed) return committed.err();
  return MergeOperationResult{std::string(kMergeCompleted), std::move(committed).value(), std::nullopt};
}

Result<MergeOperationResult> continue_isolated(std::string_view data_dir, std::string_view root,
                                               MergeOperation operation, GitRunner& git) {
  auto folder = owned_merge_worktree(data_dir, operation);
  if (!folder) return folder.err();
  auto landed = merge_landed(root, operation, folder.value(), git);
  if (!landed) return landed.err();
  if (landed.value()) return landed_answer(data_dir, root, std::move(operation), git);
  if (!is_folder(folder.value()) || !has_merge_head(folder.value(), git))
    return Err(ErrKind::Validation, "Git ya no reconoce el merge aislado pendiente.");
  auto conflicts = worktree_has_conflicts(folder.value(), git);
  if (!conflicts) return conflicts.err();
  auto head = worktree_head(folder.value(), git);
  if (!head) return head.err();
  if (head.value() != operation.target_head_before)
    return Err(ErrKind::Validation,
               "La rama destino cambió externamente durante la resolución. Tarnwick no continuará automáticamente.");
  if (conflicts.value()) return Err(ErrKind::Conflict, kConflictsLeft);
  if (auto holds = require_merge_in_index(folder.value(), git); !holds) return holds.err();

  operation.status = std::string(kMergeReadyToContinue);
  if (auto stored = store_merge_operation(data_dir, operation); !stored) return stored.err();
  // The staged resolution is committed as it stands; Git's own message ends the merge.
  auto committed = run_git(git, folder.value(), {"-c", "core.editor=true", "merge", "--continue"});
  if (!committed) return committed.err();

  operation.status = std::string(kMergeCompleted);
  if (auto stored = store_merge_operation(data_dir, operation); !stored) return stored.err();
  operations::KeptLeftovers kept;
  if (auto cleaned = cleanup_merge_worktree(data_dir, operation, root, git, &kept); !cleaned) return cleaned.err();
  return MergeOperationResult{operation.status,
                              operations::joined_notice(trim_git_output(std::move(committed).value()), kept.notice),
                              std::move(operation), std::move(kept.set_aside)};
}

Result<MergeOperationResult> abort_in_place(const Result<std::string>& resolved, GitRunner& git) {
  if (!resolved) return resolved.err();
  auto root = pending_in_place(resolved.value(), "No hay un merge pendiente para abortar.", git);
  if (!root) return root.err();
  // A committed merge is not undone by `git merge --abort`, which only resets to it.
  auto committed = merge_already_committed(root.value(), git);
  if (!committed) return committed.err();
  if (committed.value()) return clear_committed_merge(root.value(), git);
  // Git's abort resets to HEAD and refuses over an edit of the user's to a file the merge staged:
  // said before Git runs.
  if (auto free = operations::refuse_edits_over_staged(root.value(), "HEAD", "merge", "", git); !free)
    return free.err();
  // What the user staged since the merge stopped is copied aside first: Git's reset takes it.
  auto kept = operations::keep_stopped_work(
      root.value(), {operations::WayOutReset::Merge, "HEAD", {}, "merge", "abortar el merge"}, git);
  if (!kept) return kept.err();
  auto aborted = trim_git_output(run_git(git, root.value(), {"merge", "--abort"}));
  if (!aborted) return operations::refused_after_keeping(aborted.err(), kept.value(), git);
  return MergeOperationResult{std::string(kMergeAborted),
                              operations::output_after_keeping(kept.value(), std::move(aborted).value()), std::nullopt,
                              kept.value().files()};
}

Result<MergeOperationResult> abort_isolated(std::string_view data_dir, std::string_view repo_path,
                                            MergeOperation operation, GitRunner& git) {
  auto folder = owned_merge_worktree(data_dir, operation);
  if (!folder) return folder.err();
  // The worktree goes whole: nothing of Git's there needs to be written, so the row's gate
  // asks only that no Git works there.
  if (is_folder(folder.value()) && !has_merge_head(folder.value(), git)) {
    // Git may have finished the merge whole after the application died: its commit cannot be
    // given up; its leftovers can.
    auto finished = merge_committed_in_worktree(repo_path, operation, folder.value(), git);
    if (!finished) return finished.err();
    if (finished.value()) return landed_answer(data_dir, repo_path, std::move(operation), git);
  }
  if (is_folder(folder.value()) && has_merge_head(folder.value(), git)) {
    // A merge already committed cannot be given up; its leftovers can.
    auto landed = merge_landed(repo_path, operation, folder.value(), git);
    if (!landed) return landed.err();
    if (landed.value()) return landed_answer(data_dir, repo_path, std::move(operation), git);
    auto head = worktree_head(folder.value(), git);
    if (!head) return head.err();
    if (head.value() != operation.target_head_before)
      return Err(ErrKind::Validation, "La rama destino cambió externamente. Tarnwick no abortará sobre ese cambio.");
  }
  auto target = read_branch_tip(repo_path, operation.target_branch, git);
  if (!target) return target.err();
  if (target.value() != operation.target_head_before)
    return Err(ErrKind::Validation, "La rama destino cambió externamente; Tarnwick no la restaurará automáticamente.");

  // The target branch never moved: everything the merge did is in its worktree, which goes
  // whole. No `git merge --abort` first, which a stale index.lock would stop.
  operation.status = std::string(kMergeAborted);
  if (auto stored = store_merge_operation(data_dir, operation); !stored) return stored.err();
  operations::KeptLeftovers kept;
  if (auto cleaned = cleanup_merge_worktree(data_dir, operation, repo_path, git, &kept); !cleaned) return cleaned.err();
  return MergeOperationResult{operation.status, std::move(kept.notice), std::move(operation),
                              std::move(kept.set_aside)};
}

}  // namespace

Result<std::optional<MergeOperation>> refresh_pending_merge(std::string_view data_dir, std::string_view repo_path,
                                                            GitRunner& git) {
  auto found = find_merge_operation(data_dir, repo_path, std::nullopt);
  if (!found) return found.err();
  if (!found.value()) return unrecorded_waiting(repo_path);
  MergeOperation operation = std::move(*found.value());
  if (!operation.isolated) return refresh_in_place_record(data_dir, repo_path, std::move(operation), git);
  auto folder = owned_merge_worktree(data_dir, operation);
  if (!folder) return folder.err();
  const std::string repo(repo_path);
  if (!is_folder(repo)) return answer_failed(data_dir, operation, kRepositoryGone);
  // Asked before the worktree is looked at: the Git that creates it may still be at work.
  const std::optional<GateRefusal> gate = open_write_gate();
  if (gate && gate->git_at_work) {
    // Answered, never stored: nothing is read from a merge Git is still writing.
    operation.status = std::string(kMergeWaiting);
    operation.failure_detail = operations::still_working_on("merge");
    return std::optional<MergeOperation>(std::move(operation));
  }
  if (!is_folder(folder.value())) return answer_failed(data_dir, operation, kWorktreeGone);
  auto known = git_knows_worktree(repo, folder.value(), git);
  if (!known) return known.err();
  if (!known.value()) return answer_failed(data_dir, operation, kWorktreeUnknown);

  auto landed = merge_landed(repo, operation, folder.value(), git);
  if (!landed) return landed.err();
  if (landed.value()) return finish_landed(data_dir, repo, operation, git, gate);
  if (has_merge_head(folder.value(), git)) {
    auto conflicts = worktree_has_conflicts(folder.value(), git);
    if (!conflicts) return conflicts.err();
    operation.status = std::string(conflicts.value() ? kMergeConflicted : kMergeReadyToContinue);
    return answer_record(data_dir, operation);
  }
  return answer_failed(data_dir, operation, kMergeLost);
}

Result<MergeOperationResult> continue_pending_merge(std::string_view data_dir, std::string_view repo_path,
                                                    std::string_view root,
                                                    const std::optional<std::string>& operation_id, GitRunner& git) {
  auto found = find_merge_operation(data_dir, repo_path, operation_id);
  if (!found) return found.err();
  if (!found.value()) return continue_in_place(root, git);
  if (!found.value()->isolated) {
    auto stranded = in_place_merge_stranded(data_dir, root, *found.value(), git);
    if (!stranded) return stranded.err();
    if (stranded.value()) return Err(ErrKind::Validation, kStrandedNoContinue);
    return continue_in_place(root, git);
  }
  return continue_isolated(data_dir, root, std::move(*found.value()), git);
}

Result<MergeOperationResult> abort_pending_merge(std::string_view data_dir, std::string_view repo_path,
                                                 const Result<std::string>& root,
                                                 const std::optional<std::string>& operation_id, GitRunner& git) {
  auto found = find_merge_operation(data_dir, repo_path, operation_id);
  if (!found) return found.err();
  if (!found.value()) return abort_in_place(root, git);
  if (!found.value()->isolated) {
    // A repository that is gone keeps nothing of the merge to abort.
    if (!root) {
      if (auto removed = remove_merge_operation(data_dir, found.value()->operation_id); !removed) return removed.err();
      return root.err();
    }
    auto stranded = in_place_merge_stranded(data_dir, root.value(), *found.value(), git);
    if (!stranded) return stranded.err();
    if (stranded.value()) return abort_stranded_merge(data_dir, root.value(), std::move(*found.value()), git);
    return abort_in_place(root, git);
  }
  return abort_isolated(data_dir, repo_path, std::move(*found.value()), git);
}

Result<std::string> cleanup_failed_merge(std::string_view data_dir, std::string_view repo_path,
                                         std::string_view operation_id, GitRunner& git) {
  auto found = find_merge_operation(data_dir, repo_path, std::string(operation_id));
  if (!found) return found.err();
  if (!found.value()) return Err(ErrKind::NotFound, "La operación pendiente ya no existe.");
  const MergeOperation& operation = *found.value();
  if (!operation.isolated) {
    // The record is dropped once the workspace holds nothing of its merge; a merge result it
    // alone explains is left staged as it is, and the record goes with the user's say.
    auto pending = refresh_in_place_record(data_dir, repo_path, operation, git);
    if (!pending) return pending.err();
    if (!pending.value()) return std::string();
    if (pending.value()->status == kMergeWaiting) return Err(ErrKind::Locked, operations::kGitStillWorking);
    if (auto quit = quit_stranded_merge(data_dir, *pending.value()); !quit) return quit.err();
    return std::string();
  }
  auto folder = owned_merge_worktree(data_dir, operation);
  // A finished record (completed, aborted) has only leftovers to clean; a merge still waiting
  // for its user is continued or aborted instead.
  if (operation.status != kMergeFailed && operation.status != kMergeCompleted && operation.status != kMergeAborted)
    return Err(ErrKind::Validation, "Solo se puede limpiar una operación inválida.");
  if (!folder) return folder.err();
  const std::string repo(repo_path);
  // The record's worktree goes, what the user left there moved aside first: the target branch
  // holds the merge or never moved.
  std::string notice;
  if (is_folder(repo)) {
    auto removed =
        remove_settled_worktree(repo, folder.value(), operations::WorktreeOwner{"merge", operation.operation_id}, git);
    if (!removed) return removed.err();
    notice = std::move(removed.value().notice);
    log_merge_event(operation, "cleanup", "worktree removed and pruned");
  } else if (auto removed = remove_orphaned_worktree(folder.value()); !removed) {
    return removed.err();
  }
  if (auto dropped = remove_merge_operation(data_dir, operation.operation_id); !dropped)
    return notice.empty() ? dropped.err() : dropped.err().with_message(dropped.error() + "\n" + notice);
  return notice;
}

}  // namespace tw::git::merges
