#include "git/merge_operations/merge_execution.h"

#include <fmt/format.h>

#include "git/branch_checks.h"
#include "git/merge_operations/in_place_records.h"
#include "git/merge_operations/merge_analysis.h"
#include "git/merge_operations/merge_log.h"
#include "git/merge_operations/merge_store.h"
#include "git/operation_files.h"
#include "git/operations/operation_file.h"
#include "git/operations/operation_ids.h"
#include "git/operations/operation_run.h"
#include "git/operations/operation_stop.h"
#include "git/operations/refused_operations.h"
#include "git/operations/worktree_list.h"
#include "git/remotes/push.h"
#include "git/repository_state.h"
#include "git/runner.h"
#include "git/validators.h"
#include "git/working_tree/identity.h"
#include "platform/local_files.h"

namespace tw::git::merges {

using operations::conflict_text;
using operations::new_merge_operation_id;
using operations::OperationRun;
using operations::remove_settled_worktree;
using operations::rerere_text;
using operations::run_operation;
using operations::stop_kind;
using operations::StopKind;
using operations::undo_refused_operation;

namespace {

constexpr const char* kTargetMoved = "La rama destino cambió mientras se preparaba el merge.";

std::string branch_ref(std::string_view branch) { return "refs/heads/" + std::string(branch); }

// The source as `git merge` is given it: its short name, which Git puts into the merge
// commit's message ("Merge branch 'x'"), as long as Git reads that name as the local branch;
// the full reference when a tag or another reference would win.
std::string merge_source(std::string_view folder, std::string_view branch, GitRunner& git) {
  auto full = run_git(git, folder, {"rev-parse", "--symbolic-full-name", std::string(branch)});
  if (full && trim_git_output(full.value()) == branch_ref(branch)) return std::string(branch);
  return branch_ref(branch);
}

// Every strategy names its fast-forward rule, so "merge.ff" or a branch's "mergeOptions" in
// the user's configuration never turn a fast-forward into a merge commit or the reverse.
std::string strategy_flag(std::string_view strategy) {
  if (strategy == kStrategyNoFastForward) return "--no-ff";
  if (strategy == kStrategyFastForwardOnly) return "--ff-only";
  return "--ff";
}

// A merge into the branch checked out at `root` as Git ended it, and how it stopped when it
// failed and kept its state.
struct WorkspaceMerge {
  OperationRun run;
  StopKind stop = StopKind::Refused;
};

// The merge of `source` into the branch checked out at `root`, its names and state checked
// before. Only conflicts (resolved by rerere or not) leave the merge for the user; a merge whose
// commit was refused is undone, so that no continue can commit it, and the undo's answer is the
// run's.
Result<WorkspaceMerge> run_workspace_merge(std::string_view root, std::string_view source, std::string_view strategy,
                                           GitRunner& git) {
  // A user's "merge.autoStash" would set the workspace's changes aside and bring them back
  // over the merge; without it Git refuses to touch them.
  WorkspaceMerge merged{run_operation(git, GitCall{std::string(root),
                                                   {"merge", strategy_flag(strategy), "--no-autostash", "--no-edit",
                                                    merge_source(root, source, git)}})};
  if (merged.run.result || !has_merge_head(root, git)) return merged;
  merged.stop = stop_kind(root, merged.run.result.err(), git);
  if (merged.stop == StopKind::Refused)
    merged.run.result = undo_refused_operation(root, "merge", merged.run.result.err(), git);
  return merged;
}

// Runs `merge` with `operation` recorded while its Git runs (in_place_records.h): stored only when
// the index is HEAD's at the start, and removed once the run has ended, whatever it answered,
// leaving the records as it found them (without a file when there was none).
template <class Merge>
Result<WorkspaceMerge> recorded_while_running(std::string_view data_dir, MergeOperation operation,
                                              std::string_view root, GitRunner& git, Merge merge) {
  operation.status = std::string(kMergeMerging);
  const bool had_file = merge_operations_file_exists(data_dir);
  const bool recorded = index_matches_head(root, git);
  if (recorded) {
    // What the merge stages is kept too: the index explains a stranded merge only while it
    // holds exactly that.
    operation.staged_tree = staged_merge_tree(root, operation.source_branch, git);
    if (auto stored = store_merge_operation(data_dir, operation); !stored) return stored.err();
  }
  Result<WorkspaceMerge> merged = merge();
  if (recorded)
    if (auto removed = remove_merge_operation(data_dir, operation.operation_id, !had_file); !removed)
      return removed.err();
  return merged;
}

// Where a merge into the workspace's branch is recorded: the data folder and the repository
// argument as received.
struct RecordPlace {
  std::string_view data_dir;
  std::string_view repo_path;
};

// The checks of a merge into the workspace's branch, then the merge, recorded while its Git runs
// when `record` says where.
Result<WorkspaceMerge> run_in_workspace(std::string_view root, std::string_view source, std::string_view strategy,
                                        GitRunner& git, const std::optional<RecordPlace>& record = std::nullopt) {
  if (auto valid = validate_merge_strategy(strategy); !valid) return valid.err();
  if (auto valid = validate_branch_name(root, source, git); !valid) return valid.err();
  if (auto operation = operation_in_progress(root, git))
    return Err::busy(*operation,
                     fmt::format("Ya hay un {} pendiente. Resuélvelo o abórtalo antes de iniciar otro.", *operation));
  auto current = require_current_branch(root, git);
  if (!current) return current.err();
  if (current.value() == source) return Err(ErrKind::Validation, "La rama origen debe ser distinta de la rama actual.");
  auto exists = local_branch_exists(root, source, git);
  if (!exists) return exists.err();
  if (!exists.value()) return Err(ErrKind::NotFound, fmt::format("La rama local «{}» no existe.", source));
  if (!record) return run_workspace_merge(root, source, strategy, git);
  // A merge the user still has to abort, which only its record explains, comes first.
  auto pending = find_merge_operation(record->data_dir, record->repo_path, std::nullopt);
  if (!pending) return pending.err();
  if (pending.value() && !pending.value()->isolated)
    if (auto settled = settle_in_place_record(record->data_dir, record->repo_path, std::move(*pending.value()), git);
        !settled)
      return settled.err();
  auto head = trim_git_output(run_git(git, root, {"rev-parse", "--verify", "HEAD^{commit}"}));
  if (!head) return head.err();
  MergeOperation operation = new_merge_operation(record->repo_path, source, current.value(), current.value(),
                                                 head.value(), false, std::nullopt);
  return recorded_while_running(record->data_dir, std::move(operation), root, git,
                                [&] { return run_workspace_merge(root, source, strategy, git); });
}

// The merge into the workspace's branch. Its record lives while Git runs (in_place_records.h):
// an application killed meanwhile leaves it to explain what Git left.
Result<MergeOperationResult> merge_in_place(std::string_view data_dir, const MergeRequest& request,
                                            const std::string& workspace, const std::string& target_head,
                                            GitRunner& git) {
  MergeOperation operation = new_merge_operation(request.repo_path, request.source, request.target, workspace,
                                                 target_head, false, std::nullopt);
  auto stopped = recorded_while_running(data_dir, operation, request.root, git, [&] {
    return run_workspace_merge(request.root, request.source, request.strategy, git);
  });
  if (!stopped) return stopped.err();
  const WorkspaceMerge& merged = stopped.value();
  if (merged.run.result) {
    operation.status = std::string(kMergeCompleted);
    return MergeOperationResult{operation.status, trim_git_output(merged.run.result.value()), std::move(operation)};
  }
  // A merge that stopped with conflicts, or with conflicts rerere resolved and staged, is an
  // answer for the user, not an error; a refused one was undone.
  if (merged.stop == StopKind::Conflicts) {
    operation.status = std::string(kMergeConflicted);
    return MergeOperationResult{operation.status, conflict_text(merged.run), std::move(operation)};
  }
  if (merged.stop == StopKind::ResolvedByRerere) {
    operation.status = std::string(kMergeReadyToContinue);
    return MergeOperationResult{operation.status, rerere_text(merged.run), std::move(operation)};
  }
  return merged.run.result.err();
}

// The answer of a merge into the workspace's branch: Git's output trimmed, or, for a merge
// stopped on conflicts, Git's conflict lines (kind Conflict) or rerere's staged resolutions.
Result<std::string> workspace_answer(const Result<WorkspaceMerge>& merged) {
  if (!merged) return merged.err();
  const OperationRun& run = merged.value().run;
  // A merge stopped on conflicts fails with Git's conflict lines, not with what a hook or
  // rerere wrote beside them.
  if (merged.value().stop == StopKind::Conflicts)
    return run.result.err().with_message(conflict_text(run)).with_kind(ErrKind::Conflict);
  if (merged.value().stop == StopKind::ResolvedByRerere) return run.result.err().with_message(rerere_text(run));
  return trim_git_output(run.result);
}

// Records a failure; the store's own message wins when the store fails.
Status record_failure(std::string_view data_dir, MergeOperation& operation, std::string detail) {
  operation.status = std::string(kMergeFailed);
  operation.failure_detail = std::move(detail);
  return store_merge_operation(data_dir, operation);
}

Result<MergeOperationResult> merge_isolated(std::string_view data_dir, const MergeRequest& request,
                                            const std::string& workspace, const std::string& target_head,
                                            GitRunner& git) {
  const std::string operation_id = new_merge_operation_id();
  const std::string repo_id = repository_id(request.repo_path);
  const std::string folder = merge_worktree_folder(data_dir, repo_id, operation_id);

  MergeOperation operation =
      new_merge_operation(request.repo_path, request.source, request.target, workspace, target_head, true, folder);
  operation.operation_id = operation_id;
  if (auto stored = store_merge_operation(data_dir, operation); !stored) return stored.err();
  log_merge_event(operation, "prepare", "creating isolated worktree");

  const std::string parent = folder.substr(0, folder.rfind('/'));
  if (auto made = platform::ensure_private_folder(parent); !made)
    return Err(ErrKind::Io, "No se pudo preparar el directorio del merge: " + made.error());

  auto added = run_git(git, request.root, {"worktree", "add", folder, request.target});
  if (!added) {
    if (auto stored = record_failure(data_dir, operation, added.error()); !stored) return stored.err();
    return added.err().with_message("No se pudo preparar el merge aislado. " + added.error());
  }
  operation.status = std::string(kMergeMerging);
  if (auto stored = store_merge_operation(data_dir, operation); !stored) return stored.err();
  log_merge_event(operation, "worktree-created", folder);

  auto head = trim_git_output(run_git(git, folder, {"rev-parse", "HEAD"}));
  if (!head) return head.err();
  if (head.value() != target_head) {
    if (auto stored = record_failure(data_dir, operation, kTargetMoved); !stored) return stored.err();
    (void)cleanup_merge_worktree(data_dir, operation, request.root, git);
    return Err(ErrKind::Validation, std::string(kTargetMoved) + " Vuelve a intentarlo.");
  }

  GitArgs merge = {"-c",
                   "core.editor=true",
                   "merge",
                   strategy_flag(request.strategy),
                   "--no-autostash",
                   "--no-edit",
                   merge_source(folder, request.source, git)};
  const OperationRun run = run_operation(git, GitCall{folder, merge});
  if (!run.result) {
    const Err& failure = run.result.err();
    const bool stopped = has_merge_head(folder, git);
    const StopKind stop = stopped ? stop_kind(folder, failure, git) : StopKind::Refused;
    if (stop != StopKind::Refused) {
      // Conflicts, or conflicts rerere resolved and staged for the user to review: the worktree
      // and the record stay for the pending merge.
      const bool resolved = stop == StopKind::ResolvedByRerere;
      operation.status = std::string(resolved ? kMergeReadyToContinue : kMergeConflicted);
      operation.failure_detail = resolved ? rerere_text(run) : conflict_text(run);
      if (auto stored = store_merge_operation(data_dir, operation); !stored) return stored.err();
      log_merge_event(operation, "merge-conflicted", "Git retained MERGE_HEAD");
      return MergeOperationResult{operation.status, *operation.failure_detail, std::move(operation)};
    }
    // Refused (a hook, the signing program) or failed otherwise: the merge is undone and its
    // worktree removed with the record; a worktree that cannot go keeps the "failed" record.
    if (auto stored = record_failure(data_dir, operation, failure.message); !stored) return stored.err();
    Err answer = stopped ? undo_refused_operation(folder, "merge", failure, git) : failure;
    log_merge_event(operation, "merge-failed", stopped ? "merge aborted" : "Git kept no merge");
    (void)cleanup_merge_worktree(data_dir, operation, request.root, git);
    return answer;
  }

  operation.status = std::string(kMergeCompleted);
  if (auto stored = store_merge_operation(data_dir, operation); !stored) return stored.err();
  log_merge_event(operation, "merge-finished", "exit=0");
  // What was left in the worktree (a hook's files) is moved aside and named.
  operations::KeptLeftovers kept;
  if (auto cleaned = cleanup_merge_worktree(data_dir, operation, request.root, git, &kept); !cleaned)
    return cleaned.err();
  return MergeOperationResult{operation.status,
                              operations::joined_notice(trim_git_output(run.result.value()), kept.notice),
                              std::move(operation), std::move(kept.set_aside)};
}

}  // namespace

Result<std::string> merge_in_workspace(std::string_view root, std::string_view source, std::string_view strategy,
                                       GitRunner& git) {
  return workspace_answer(run_in_workspace(root, source, strategy, git));
}

Result<std::string> merge_in_workspace_recorded(std::string_view data_dir, std::string_view repo_path,
                                                std::string_view root, std::string_view source,
                                                std::string_view strategy, GitRunner& git) {
  return workspace_answer(run_in_workspace(root, source, strategy, git, RecordPlace{data_dir, repo_path}));
}

bool has_merge_head(std::string_view folder, GitRunner& git) {
  return git_succeeds(git, folder, {"rev-parse", "-q", "--verify", "MERGE_HEAD"});
}

Status cleanup_merge_worktree(std::string_view data_dir, const MergeOperation& operation, std::string_view root,
                              GitRunner& git, operations::KeptLeftovers* kept) {
  auto folder = owned_merge_worktree(data_dir, operation);
  if (!folder) return folder.err();
  auto removed =
      remove_settled_worktree(root, folder.value(), operations::WorktreeOwner{"merge", operation.operation_id}, git);
  if (!removed) return removed.err();
  log_merge_event(operation, "cleanup", "worktree removed and pruned");
  if (kept) *kept = removed.value();
  Status dropped = remove_merge_operation(data_dir, operation.operation_id);
  if (!dropped && !removed.value().notice.empty())
    return dropped.err().with_message(dropped.error() + "\n" + removed.value().notice);
  return dropped;
}

Result<MergeOperationResult> start_merge_operation(std::string_view data_dir, const MergeRequest& request,
                                                   GitRunner& git, const MergeStartCheck& check) {
  auto analysis = analyse_merge_branches(request.root, request.source, request.target, request.strategy, git);
  if (!analysis) return analysis.err();
  const MergePreview& preview = analysis.value().preview;
  if (check)
    if (auto checked = check(preview); !checked) return checked.err();
  if (preview.commits_to_integrate == 0) return Err(ErrKind::Validation, "No hay cambios nuevos que fusionar.");
  if (!preview.can_merge)
    return Err(ErrKind::Validation, preview.unavailable_reason.value_or("No se pudo preparar el contexto del merge."));
  if (preview.will_create_merge_commit)
    if (auto identity = require_commit_identity(request.root, git); !identity) return identity.err();
  auto pending = find_merge_operation(data_dir, request.repo_path, std::nullopt);
  if (!pending) return pending.err();
  if (pending.value() && !pending.value()->isolated) {
    if (auto settled = settle_in_place_record(data_dir, request.repo_path, std::move(*pending.value()), git); !settled)
      return settled.err();
  } else if (pending.value()) {
    return Err(ErrKind::Validation, "Ya existe un merge aislado pendiente en este repositorio.");
  }
  // The analysis found both branches listed.
  const operations::ListedBranch* target = analysis.value().branches.find(request.target);
  const std::string target_head = target != nullptr ? target->head : std::string();
  if (preview.workspace_branch == request.target)
    return merge_in_place(data_dir, request, preview.workspace_branch, target_head, git);
  return merge_isolated(data_dir, request, preview.workspace_branch, target_head, git);
}

}  // namespace tw::git::merges
