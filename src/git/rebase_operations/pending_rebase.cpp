#include "git/rebase_operations/pending_rebase.h"

#include <fmt/format.h>

#include "git/branch_tip.h"
#include "git/folder_check.h"
#include "git/operation_files.h"
#include "git/operations/git_at_work.h"
#include "git/operations/worktree_list.h"
#include "git/rebase_operations/finished_rebase.h"
#include "git/rebase_operations/rebase_outcome.h"
#include "git/rebase_operations/rebase_progress.h"
#include "git/rebase_operations/rebase_push.h"
#include "git/rebase_operations/rebase_state_files.h"
#include "git/rebase_operations/rebase_store.h"
#include "git/rebase_operations/unapplied_step.h"
#include "git/repository_state.h"
#include "git/runner.h"
#include "git/served_command.h"
#include "git/validators.h"

namespace tw::git::rebases {
namespace {

constexpr const char* kWorkspaceRebaseLost = "Git ya no conserva un rebase activo en el workspace.";
constexpr const char* kRepositoryGone = "El repositorio original ya no existe.";
constexpr const char* kWorktreeGone = "El worktree temporal ya no existe.";
constexpr const char* kWorktreeUnknown = "Git ya no reconoce el worktree temporal.";
constexpr const char* kWorktreeRebaseLost = "Git no conserva un rebase activo en el worktree temporal.";

// The record as stored, marked as waiting for the Git that still works in its folder.
std::optional<RebaseOperation> waiting(RebaseOperation operation) {
  operation.status = std::string(kRebaseWaiting);
  operation.failure_detail = operations::still_working_on("rebase");
  return operation;
}

// Whether the check's gate stays shut because a Git is still at work where the rebase runs (the
// command's own gate, opened here: git/served_command.h).
bool git_still_at_work(const std::optional<GateRefusal>& gate) { return gate && gate->git_at_work; }

// A rebase the application did not start (a `git rebase` run in a terminal) while its Git still
// works: answered as waiting too, so that nothing offers a step that would start a second Git
// on it. None otherwise: Git's own state speaks for such a rebase. Every opening of a repository
// asks, so Git's state folders are looked for on disk before any Git runs or processes are read.
std::optional<RebaseOperation> unrecorded_waiting(std::string_view repo_path, GitRunner& git) {
  if (!git_state_exists(repo_path, "rebase-merge") && !git_state_exists(repo_path, "rebase-apply")) return std::nullopt;
  if (!git_still_at_work(open_write_gate())) return std::nullopt;
  RebaseOperation operation;
  operation.repository_id = repository_id(repo_path);
  operation.repository_path = std::string(repo_path);
  operation.branch_to_rewrite = rebased_branch_in(repo_path, git);
  return waiting(std::move(operation));
}

Result<std::optional<RebaseOperation>> answer_record(std::string_view data_dir, const RebaseOperation& operation) {
  if (auto stored = store_rebase_operation(data_dir, operation); !stored) return stored.err();
  return std::optional<RebaseOperation>(operation);
}

Result<std::optional<RebaseOperation>> answer_failed(std::string_view data_dir, RebaseOperation& operation,
                                                     std::string detail) {
  operation.status = std::string(kRebaseFailed);
  operation.failure_detail = std::move(detail);
  return answer_record(data_dir, operation);
}

// A rebase the check found finished and completed: none, or, when what the user left in its
// temporary worktree was moved aside, the record answered (no longer stored) as "completed" with
// the sentence naming where it went as its detail, for the window to tell the user.
Result<std::optional<RebaseOperation>> completed_keeping(RebaseOperation operation,
                                                         const operations::KeptLeftovers& kept) {
  if (kept.notice.empty()) return std::optional<RebaseOperation>{};
  operation.status = std::string(kRebaseCompleted);
  operation.failure_detail = kept.notice;
  return std::optional<RebaseOperation>(std::move(operation));
}

// Whether the rebase Git keeps in `folder` may only be aborted, by what can be read without
// writing: an abort Git began, a first checkout it never finished, or a step it left half
// applied.
bool only_abort_left(std::string_view folder, GitRunner& git) {
  if (abort_begun(folder, git) || first_checkout_unfinished(folder, git)) return true;
  return half_applied_step(folder, git).has_value();
}

// Where the rebase of `folder` stands: still stopped there (the record is brought up to
// date and stored), finished (completed and removed: none), or gone with the branch left
// where it was ("failed" with `lost`). With the gate shut by a lock file left (`shut`), nothing
// of Git's is written: the record says why, and every way out refuses until the lock is gone.
Result<std::optional<RebaseOperation>> examine(std::string_view data_dir, std::string_view repo_path,
                                               RebaseOperation& operation, std::string_view folder, const char* lost,
                                               const std::optional<GateRefusal>& shut, GitRunner& git) {
  if (rebase_running_in(folder, git)) {
    if (!shut && rebase_left_finished(folder, git, &operation)) {
      operations::KeptLeftovers kept;
      auto settled = settle_left_finished_rebase(data_dir, repo_path, folder, operation, git, &kept);
      if (settled) return completed_keeping(std::move(operation), kept);
      return answer_failed(
          data_dir, operation,
          fmt::format("El rebase de «{}» ya terminó, pero no se pudo quitar lo que quedó pendiente: {}",
                      operation.branch_to_rewrite, settled.error()));
    }
    if (!shut && !operation.isolated && rebase_left_aborted(folder, git, &operation)) {
      auto settled = settle_left_aborted_rebase(data_dir, folder, operation, git);
      if (settled) return std::optional<RebaseOperation>{};
      return answer_failed(
          data_dir, operation,
          fmt::format("El rebase de «{}» ya se abortó, pero no se pudo quitar lo que quedó pendiente: {}",
                      operation.branch_to_rewrite, settled.error()));
    }
    // The check of the steps writes Git's lists and may amend a commit, and a rebase Git
    // finished is settled by writing HEAD and removing Git's state: with a lock file left in the
    // way it waits. What only reads is still asked: an abort Git began, or a step it left half
    // applied, leaves only the abort once the lock is gone, never a continue.
    if (shut) {
      auto conflicts = operations::worktree_has_conflicts(folder, git);
      operation.status = std::string(conflicts && conflicts.value() ? kRebaseConflicted : kRebaseReadyToContinue);
      operation.failure_detail = shut->refusal.message;
      update_rebase_progress(operation, folder, git);
      auto answer = answer_record(data_dir, operation);
      if (answer && answer.value() && only_abort_left(folder, git))
        answer.value()->status = std::string(kRebaseInterrupted);
      return answer;
    }
    auto read = read_rebase_stop(data_dir, operation, folder, git);
    if (!read) return read.err();
    auto answer = answer_record(data_dir, operation);
    if (answer && read.value() && answer.value()) answer.value()->status = std::string(kRebaseInterrupted);
    return answer;
  }
  auto moved = rebased_branch_moved(repo_path, operation, git);
  if (!moved) return moved.err();
  if (!moved.value()) return answer_failed(data_dir, operation, lost);
  // The temporary worktree of a finished isolated rebase goes only once the gate is open.
  operations::KeptLeftovers kept;
  auto completed =
      shut && operation.isolated ? Status(shut->refusal) : complete_rebase(data_dir, repo_path, operation, git, &kept);
  if (completed) return completed_keeping(std::move(operation), kept);
  // The rewritten branch is safe; only the worktree is left, for the user's cleanup.
  return answer_failed(data_dir, operation,
                       fmt::format("El rebase de «{}» ya terminó, pero no se pudo quitar el worktree temporal: {} "
                                   "Limpia la operación para quitarlo.",
                                   operation.branch_to_rewrite, completed.error()));
}

}  // namespace

bool rebase_running_in(std::string_view folder, GitRunner& git) { return read_repository_state(folder, git).rebase; }

Result<bool> read_rebase_stop(std::string_view data_dir, RebaseOperation& operation, std::string_view folder,
                              GitRunner& git) {
  auto checked = restore_unapplied_step(folder, git);
  if (!checked) return checked.err();
  const bool only_abort = checked.value().found == UnappliedStep::Interrupted;
  auto text = finish_step_check(data_dir, operation, folder, std::move(checked).value(), git);
  if (!text) return text.err();
  auto conflicts = operations::worktree_has_conflicts(folder, git);
  if (!conflicts) return conflicts.err();
  // Git's text of the stop named the conflicts the user has since resolved: it no longer
  // describes the rebase.
  if (!conflicts.value() && operation.status == kRebaseConflicted) operation.failure_detail.reset();
  // Conflicts still there: a skip begun on this stop never reset it, and the stop is the user's
  // to resolve again.
  if (conflicts.value()) clear_skip_mark(folder, git);
  if (!text.value().empty()) operation.failure_detail = std::move(text).value();
  operation.status = std::string(conflicts.value() ? kRebaseConflicted : kRebaseReadyToContinue);
  update_rebase_progress(operation, folder, git);
  return only_abort;
}

Result<std::string> finish_step_check(std::string_view data_dir, const RebaseOperation& operation,
                                      std::string_view folder, StepCheck check, GitRunner& git) {
  if (check.found == UnappliedStep::PutBack)
    log_rebase_event(operation, "step-restored", "a step marked done but never applied was put back");
  if (check.found != UnappliedStep::Unreworded) return std::move(check.text);
  auto editor = rebase_editor_for(data_dir, operation);
  if (!editor) return editor.err();
  // Without the plan's editor the message is not known: Git's continue keeps the old one.
  if (!editor.value()) return std::string();
  if (auto reworded = reword_left_step(folder, *editor.value(), git); !reworded) return reworded.err();
  log_rebase_event(operation, "step-reworded", "a reword Git had not finished was given its message");
  return check.text + " Se le dio el mensaje del plan.";
}

Status settle_left_finished_rebase(std::string_view data_dir, std::string_view repo_path, std::string_view folder,
                                   RebaseOperation& operation, GitRunner& git, operations::KeptLeftovers* kept) {
  // A temporary worktree goes whole, with what Git left of the rebase in it.
  if (!operation.isolated)
    if (auto quit = quit_finished_rebase(folder, git, &operation); !quit) return quit;
  log_rebase_event(operation, "recovered", "rebase found finished; Git's leftover state removed");
  return complete_rebase(data_dir, repo_path, operation, git, kept);
}

Status settle_left_aborted_rebase(std::string_view data_dir, std::string_view folder, RebaseOperation& operation,
                                  GitRunner& git) {
  if (auto quit = quit_finished_rebase(folder, git, &operation); !quit) return quit;
  log_rebase_event(operation, "recovered", "rebase found aborted by Git; Git's leftover state removed");
  operation.status = std::string(kRebaseAborted);
  if (auto stored = store_rebase_operation(data_dir, operation); !stored) return stored;
  // A leftover editor folder holds nothing of the user's; the abort ends without it.
  (void)remove_rebase_editor(data_dir, operation);
  return remove_rebase_operation(data_dir, operation.operation_id);
}

Result<bool> rebased_branch_moved(std::string_view repo_folder, const RebaseOperation& operation, GitRunner& git) {
  auto head = read_branch_tip(repo_folder, operation.branch_to_rewrite, git);
  if (!head) return head.err();
  return head.value() != operation.source_head_before;
}

Status complete_rebase(std::string_view data_dir, std::string_view repo_path, RebaseOperation& operation,
                       GitRunner& git, operations::KeptLeftovers* kept) {
  operation.status = std::string(kRebaseCompleted);
  if (auto stored = store_rebase_operation(data_dir, operation); !stored) return stored;
  record_rebase_push_state(data_dir, repo_path, operation, git);
  // A leftover editor folder holds nothing of the user's; completion goes on without it.
  (void)remove_rebase_editor(data_dir, operation);
  if (operation.isolated) return cleanup_rebase_worktree(data_dir, operation, repo_path, git, kept);
  return remove_rebase_operation(data_dir, operation.operation_id);
}

Status cleanup_rebase_worktree(std::string_view data_dir, const RebaseOperation& operation,
                               std::string_view repo_folder, GitRunner& git, operations::KeptLeftovers* kept) {
  auto folder = owned_rebase_worktree(data_dir, operation);
  if (!folder) return folder.err();
  // Pruned afterwards: a worktree folder Git no longer lists does not keep its record alive.
  auto removed = operations::remove_settled_worktree(repo_folder, folder.value(),
                                                     operations::WorktreeOwner{"rebase", operation.operation_id}, git);
  if (!removed) return removed.err();
  log_rebase_event(operation, "cleanup", "worktree removed and pruned");
  if (kept) *kept = removed.value();
  Status dropped = remove_rebase_operation(data_dir, operation.operation_id);
  if (!dropped && !removed.value().notice.empty())
    return dropped.err().with_message(dropped.error() + "\n" + removed.value().notice);
  return dropped;
}

Result<std::optional<RebaseOperation>> refresh_pending_rebase(std::string_view data_dir, std::string_view repo_path,
                                                              GitRunner& git) {
  auto found = find_rebase_operation(data_dir, repo_path, std::nullopt);
  if (!found) return found.err();
  if (!found.value()) return unrecorded_waiting(repo_path, git);
  RebaseOperation operation = std::move(*found.value());
  if (!operation.isolated) {
    const std::optional<GateRefusal> gate = open_write_gate();
    if (git_still_at_work(gate)) return waiting(std::move(operation));
    return examine(data_dir, repo_path, operation, repo_path, kWorkspaceRebaseLost, gate, git);
  }

  auto folder = owned_rebase_worktree(data_dir, operation);
  if (!folder) return folder.err();
  const std::string repo(repo_path);
  if (!is_folder(repo)) return answer_failed(data_dir, operation, kRepositoryGone);
  // Asked before the worktree is looked at: the Git that creates it may still be at work.
  const std::optional<GateRefusal> gate = open_write_gate();
  if (git_still_at_work(gate)) return waiting(std::move(operation));
  if (!is_folder(folder.value())) return answer_failed(data_dir, operation, kWorktreeGone);
  auto known = operations::git_knows_worktree(repo, folder.value(), git);
  if (!known) return known.err();
  if (!known.value()) return answer_failed(data_dir, operation, kWorktreeUnknown);
  return examine(data_dir, repo_path, operation, folder.value(), kWorktreeRebaseLost, gate, git);
}

}  // namespace tw::git::rebases
