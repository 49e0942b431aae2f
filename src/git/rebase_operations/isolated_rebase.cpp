/*
 * Runs a rebase in a temporary worktree of its own, keeping a stored record in step with it. The
 * record is written first, then the worktree is added, and both branch tips are compared with
 * those noted when the rebase was prepared. Only then does Git start rebasing, and the outcome is
 * settled against the same record. A moved branch ends the attempt through give_up.
 */
#include "git/rebase_operations/isolated_rebase.h"

#include "git/branch_tip.h"
#include "git/operation_files.h"
#include "git/operations/operation_ids.h"
#include "git/rebase_operations/pending_rebase.h"
#include "git/rebase_operations/rebase_outcome.h"
#include "git/rebase_operations/rebase_store.h"
#include "git/runner.h"
#include "platform/local_files.h"

namespace tw::git::rebases {
namespace {

constexpr const char* kSourceMoved = "La rama a reescribir cambió mientras se preparaba el rebase.";
constexpr const char* kBaseMoved = "La rama base cambió mientras se preparaba el rebase.";

// Records the failure, removes the worktree (a failure of that is not the answer) and answers
// the reason.
Err give_up(std::string_view data_dir, const RebaseRequest& request, RebaseOperation& operation, const char* reason,
            GitRunner& git) {
  // The failure is stored before the worktree is removed, so the reason is on record even if the
  // removal fails. If storing fails, that error is the answer and the worktree stays.
  operation.status = std::string(kRebaseFailed);
  operation.failure_detail = reason;
  if (auto stored = store_rebase_operation(data_dir, operation); !stored) return stored.err();
  (void)cleanup_rebase_worktree(data_dir, operation, request.repo_path, git);
  // The record keeps the bare reason; only the answer adds the invitation to retry.
  return Err(ErrKind::Validation, std::string(reason) + " Vuelve a intentarlo.");
}

}  // namespace

Result<RebaseOperationResult> rebase_isolated(std::string_view data_dir, const RebaseRequest& request,
                                              const RebaseStartFacts& facts, GitRunner& git) {
  const std::string operation_id = operations::new_rebase_operation_id();
  // The folder's path is built from the operation id, so the id must exist first and the record
  // must carry the same one.
  const std::string folder = rebase_worktree_folder(data_dir, repository_id(request.repo_path), operation_id);
  RebaseOperation operation = new_rebase_operation(request, facts, true, folder);
  operation.operation_id = operation_id;
  // Stored before anything is created on disk, so a process that dies during the next steps leaves
  // a record naming the folder.
  if (auto stored = store_rebase_operation(data_dir, operation); !stored) return stored.err();
  log_rebase_event(operation, "prepare", "creating isolated worktree");

  // Only the parent is made here; git worktree add creates the folder itself.
  if (auto made = platform::ensure_private_folder(platform::parent_folder(folder)); !made)
    return Err(ErrKind::Io, "No se pudo preparar el directorio del rebase: " + made.error());
  auto added = run_git(git, request.repo_path, {"worktree", "add", folder, request.source});
  if (!added) {
    operation.status = std::string(kRebaseFailed);
    operation.failure_detail = added.error();
    if (auto stored = store_rebase_operation(data_dir, operation); !stored) return stored.err();
    return added.err().with_message("No se pudo preparar el rebase aislado. " + added.error());
  }
  operation.status = std::string(kRebaseRebasing);
  if (auto stored = store_rebase_operation(data_dir, operation); !stored) return stored.err();
  log_rebase_event(operation, "worktree-created", folder);

  // HEAD of the new worktree shows which commit was really checked out, so a source branch that
  // moved after the facts were gathered is caught here.
  auto source_head = trim_git_output(run_git(git, folder, {"rev-parse", "--verify", "HEAD"}));
  if (!source_head) return source_head.err();
  if (source_head.value() != operation.source_head_before)
    return give_up(data_dir, request, operation, kSourceMoved, git);
  auto base_head = read_branch_tip(request.repo_path, request.base, git);
  if (!base_head) return base_head.err();
  if (base_head.value() != operation.base_head_before) return give_up(data_dir, request, operation, kBaseMoved, git);

  // A failed editor preparation is the answer; the record stays "rebasing" with its worktree.
  auto editor = rebase_editor_for(data_dir, operation);
  if (!editor) return editor.err();
  // The result is passed on unchecked: settle_started_rebase receives failed runs as well as
  // successful ones.
  auto rebased = run_started_rebase(folder, operation, editor.value(), git);
  return settle_started_rebase(data_dir, request.repo_path, folder, operation, rebased, git);
}

}  // namespace tw::git::rebases
