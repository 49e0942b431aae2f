#include "git/rebase_operations/rebase_continuation.h"

#include "git/folder_check.h"
#include "git/operations/operation_stop.h"
#include "git/operations/orphaned_worktree.h"
#include "git/operations/worktree_list.h"
#include "git/rebase_operations/pending_rebase.h"
#include "git/rebase_operations/rebase_outcome.h"
#include "git/rebase_operations/rebase_progress.h"
#include "git/rebase_operations/rebase_start.h"
#include "git/rebase_operations/rebase_store.h"
#include "git/runner.h"
#include "git/validators.h"

namespace tw::git::rebases {
namespace {

constexpr const char* kConflictsLeft = "Todavía hay archivos con conflictos sin resolver.";
constexpr const char* kNothingToSkip = "No hay un rebase pendiente para omitir.";

// Where the record's rebase runs: its own temporary worktree, or the repository folder.
Result<std::string> rebase_folder(std::string_view data_dir, std::string_view repo_path,
                                  const RebaseOperation& operation) {
  if (operation.isolated) return owned_rebase_worktree(data_dir, operation);
  return std::string(repo_path);
}

// A continue or skip without a record: Git's answer for a rebase the system did not start.
// A rebase that stopped again is not reported as completed.
Result<RebaseOperationResult> unrecorded_step(std::string_view root, const GitArgs& args, GitRunner& git) {
  auto stepped = run_git(git, root, args);
  if (!stepped) return stepped.err();
  const bool running = rebase_running_in(root, git);
  return RebaseOperationResult{std::string(running ? kRebaseConflicted : kRebaseCompleted),
                               trim_git_output(std::move(stepped).value()), std::nullopt};
}

// Runs `step` ("--continue" or "--skip") for the record in `folder` and decides the outcome.
Result<RebaseOperationResult> recorded_step(std::string_view data_dir, std::string_view repo_path,
                                            const std::string& folder, RebaseOperation& operation,
                                            const std::string& step, GitRunner& git) {
  auto editor = rebase_editor_for(data_dir, operation);
  if (!editor) return editor.err();
  // While Git runs the step the record says so: the work tree's index is Git's until it ends.
  // A crash meanwhile leaves "rebasing", which the pending check reads back from Git's state.
  operation.status = std::string(kRebaseRebasing);
  if (auto stored = store_rebase_operation(data_dir, operation); !stored) return stored.err();
  // The continue gives Git no editor of its own; the skip runs as Git would by itself. Both
  // take the prepared editors of an interactive rebase.
  GitArgs args = step == "--continue" ? rebase_git_args({"rebase", step}) : GitArgs{"rebase", step};
  auto stepped =
      editor.value() ? run_git(git, GitCall{std::string(folder), args, *editor.value()}) : run_git(git, folder, args);
  const bool running = rebase_running_in(folder, git);
  if (!stepped && !running) return stepped.err();
  const auto stop = stepped ? std::nullopt : std::optional(operations::stop_kind(folder, stepped.err(), git));
  if (stop && *stop != operations::StopKind::Conflicts) {
    // Refused without conflicts (a hook, the signing program): Git's text is the answer and the
    // rebase waits, with the user's resolution, for another try or an abort. A next step whose
    // conflicts rerere resolved and staged waits for the user's review: an answer, no error.
    operation.status = std::string(kRebaseReadyToContinue);
    update_rebase_progress(operation, folder, git);
    if (auto stored = store_rebase_operation(data_dir, operation); !stored) return stored.err();
    if (*stop == operations::StopKind::Refused) return stepped.err();
    return RebaseOperationResult{operation.status, stepped.error(), operation};
  }
  if (running) {
    operation.status = std::string(kRebaseConflicted);
    if (!stepped) operation.failure_detail = stepped.error();
    update_rebase_progress(operation, folder, git);
    if (auto stored = store_rebase_operation(data_dir, operation); !stored) return stored.err();
    std::string output = stepped ? trim_git_output(stepped.value()) : stepped.error();
    return RebaseOperationResult{operation.status, std::move(output), operation};
  }
  if (auto completed = complete_rebase(data_dir, repo_path, operation, git); !completed) return completed.err();
  return RebaseOperationResult{operation.status, trim_git_output(stepped.value()), operation};
}

}  // namespace

Result<RebaseOperationResult> continue_pending_rebase(std::string_view data_dir, std::string_view repo_path,
                                                      std::string_view root,
                                                      const std::optional<std::string>& operation_id, GitRunner& git) {
  auto found = find_rebase_operation(data_dir, repo_path, operation_id);
  if (!found) return found.err();
  if (!found.value()) {
    if (!rebase_running_in(root, git)) return Err(ErrKind::Validation, "No hay un rebase pendiente para continuar.");
    auto conflicts = operations::worktree_has_conflicts(root, git);
    if (!conflicts) return conflicts.err();
    if (conflicts.value()) return Err(ErrKind::Validation, kConflictsLeft);
    return unrecorded_step(root, rebase_git_args({"rebase", "--continue"}), git);
  }
  RebaseOperation operation = std::move(*found.value());
  auto folder = rebase_folder(data_dir, repo_path, operation);
  if (!folder) return folder.err();
  if (!rebase_running_in(folder.value(), git))
    return Err(ErrKind::Validation, "Git ya no reconoce el rebase pendiente.");
  auto conflicts = operations::worktree_has_conflicts(folder.value(), git);
  if (!conflicts) return conflicts.err();
  if (conflicts.value()) return Err(ErrKind::Validation, kConflictsLeft);
  return recorded_step(data_dir, repo_path, folder.value(), operation, "--continue", git);
}

Result<RebaseOperationResult> skip_pending_rebase(std::string_view data_dir, std::string_view repo_path,
                                                  std::string_view root, const std::optional<std::string>& operation_id,
                                                  GitRunner& git) {
  auto found = find_rebase_operation(data_dir, repo_path, operation_id);
  if (!found) return found.err();
  if (!found.value()) {
    if (!rebase_running_in(root, git)) return Err(ErrKind::Validation, kNothingToSkip);
    return unrecorded_step(root, {"rebase", "--skip"}, git);
  }
  RebaseOperation operation = std::move(*found.value());
  auto folder = rebase_folder(data_dir, repo_path, operation);
  if (!folder) return folder.err();
  if (!rebase_running_in(folder.value(), git)) return Err(ErrKind::Validation, kNothingToSkip);
  return recorded_step(data_dir, repo_path, folder.value(), operation, "--skip", git);
}

Result<RebaseOperationResult> abort_pending_rebase(std::string_view data_dir, std::string_view repo_path,
                                                   const std::optional<std::string>& operation_id, GitRunner& git) {
  auto found = find_rebase_operation(data_dir, repo_path, operation_id);
  if (!found) return found.err();
  if (!found.value()) {
    auto root = resolve_repository_root(repo_path, git);
    if (!root) return root.err();
    if (!rebase_running_in(root.value(), git))
      return Err(ErrKind::Validation, "No hay un rebase pendiente para abortar.");
    auto aborted = trim_git_output(run_git(git, root.value(), {"rebase", "--abort"}));
    if (!aborted) return aborted.err();
    return RebaseOperationResult{std::string(kRebaseAborted), std::move(aborted).value(), std::nullopt};
  }
  RebaseOperation operation = std::move(*found.value());
  auto folder = rebase_folder(data_dir, repo_path, operation);
  if (!folder) return folder.err();
  // A rebase already ended elsewhere (in a terminal) needs no Git run. An isolated one moves
  // its branch only when it ends, so its worktree goes whole instead, whatever a killed Git left
  // there (a stale index.lock stops `git rebase --abort`).
  if (!operation.isolated && rebase_running_in(folder.value(), git)) {
    auto aborted = run_git(git, folder.value(), {"rebase", "--abort"});
    if (!aborted) return aborted.err();
  }
  operation.status = std::string(kRebaseAborted);
  if (auto stored = store_rebase_operation(data_dir, operation); !stored) return stored.err();
  (void)remove_rebase_editor(data_dir, operation);
  Status removed = operation.isolated ? cleanup_rebase_worktree(data_dir, operation, repo_path, true, git)
                                      : remove_rebase_operation(data_dir, operation.operation_id);
  if (!removed) return removed.err();
  return RebaseOperationResult{operation.status, std::string(), operation};
}

Status cleanup_failed_rebase(std::string_view data_dir, std::string_view repo_path, std::string_view operation_id,
                             GitRunner& git) {
  auto found = find_rebase_operation(data_dir, repo_path, std::string(operation_id));
  if (!found) return found.err();
  if (!found.value()) return Err(ErrKind::NotFound, "La operación pendiente ya no existe.");
  const RebaseOperation& operation = *found.value();
  // A finished record (completed, aborted) has only leftovers to clean; a rebase still waiting
  // for its user is continued or aborted instead.
  if (operation.status != kRebaseFailed && operation.status != kRebaseCompleted && operation.status != kRebaseAborted)
    return Err(ErrKind::Validation, "Solo se puede limpiar una operación inválida.");
  if (operation.isolated) {
    auto folder = owned_rebase_worktree(data_dir, operation);
    if (!folder) return folder.err();
    // The worktree goes whole: an isolated rebase moves its branch only when it ends. Git
    // forgets a worktree whose folder is already gone, so the branch it held is free again.
    if (is_folder(repo_path)) {
      if (auto removed = operations::remove_settled_worktree(repo_path, folder.value(), true, git); !removed)
        return removed;
      log_rebase_event(operation, "cleanup", "worktree removed and pruned");
    } else if (auto removed = operations::remove_orphaned_worktree(folder.value()); !removed) {
      return removed;
    }
  }
  (void)remove_rebase_editor(data_dir, operation);
  return remove_rebase_operation(data_dir, operation.operation_id);
}

}  // namespace tw::git::rebases
