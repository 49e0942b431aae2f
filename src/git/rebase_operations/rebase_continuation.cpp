#include "git/rebase_operations/rebase_continuation.h"

#include "git/folder_check.h"
#include "git/operations/operation_run.h"
#include "git/operations/operation_stop.h"
#include "git/operations/orphaned_worktree.h"
#include "git/operations/stop_work.h"
#include "git/operations/worktree_list.h"
#include "git/rebase_operations/finished_rebase.h"
#include "git/rebase_operations/isolated_abort.h"
#include "git/rebase_operations/pending_rebase.h"
#include "git/rebase_operations/rebase_abort.h"
#include "git/rebase_operations/rebase_outcome.h"
#include "git/rebase_operations/rebase_progress.h"
#include "git/rebase_operations/rebase_start.h"
#include "git/rebase_operations/rebase_state_files.h"
#include "git/rebase_operations/rebase_store.h"
#include "git/rebase_operations/staged_work.h"
#include "git/rebase_operations/unapplied_step.h"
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

// The notice of a step put back before a continue, then Git's own output.
std::string with_notice(const std::optional<std::string>& notice, std::string output) {
  if (!notice) return output;
  return output.empty() ? *notice : *notice + "\n" + output;
}

// Before a continue or a skip: a step Git marked done without running it goes back into the
// todo list, a reword it did not finish gets its planned message (the notice says so); a step
// Git lost or left half done (conflicts included, when Git never stopped on the step) stops
// both, and only an abort is safe: a continue would commit half of it or pass over it, a skip
// would drop it. Without a record, a reword is left as Git leaves it.
Result<std::optional<std::string>> prepare_next_step(std::string_view data_dir, const RebaseOperation* operation,
                                                     std::string_view folder, GitRunner& git) {
  auto checked = restore_unapplied_step(folder, git);
  if (!checked) return checked.err();
  if (checked.value().found == UnappliedStep::Interrupted)
    return Err(ErrKind::Validation, std::move(checked.value().text));
  if (checked.value().found == UnappliedStep::None) return std::optional<std::string>{};
  if (operation == nullptr) {
    if (checked.value().found == UnappliedStep::Unreworded) return std::optional<std::string>{};
    return std::optional<std::string>(std::move(checked.value().text));
  }
  auto text = finish_step_check(data_dir, *operation, folder, std::move(checked).value(), git);
  if (!text) return text.err();
  if (text.value().empty()) return std::optional<std::string>{};
  return std::optional<std::string>(std::move(text).value());
}

// What keeps a continue from running Git in `folder` once the check before the step is done:
// files still in conflict, or staged work Git would not take as the step it stopped on. A step
// that check put back is told first.
Status refuse_continue(std::string_view folder, const std::optional<std::string>& notice, GitRunner& git) {
  auto conflicts = operations::worktree_has_conflicts(folder, git);
  if (!conflicts) return conflicts.err();
  if (conflicts.value()) return Err(ErrKind::Conflict, kConflictsLeft);
  auto free = refuse_staged_work_without_step(folder, git);
  if (!free && notice) return free.err().with_message(*notice + "\n" + free.error());
  return free;
}

// While a skip's Git runs, the mark naming the step it skips stands (kSkipBegunMark); a
// process killed meanwhile leaves it for the next continue to read.
class SkipUnderWay {
 public:
  SkipUnderWay(std::string_view folder, GitRunner& git) : folder_(folder), git_(git) { mark_skip_begun(folder_, git_); }
  ~SkipUnderWay() { clear_skip_mark(folder_, git_); }
  SkipUnderWay(const SkipUnderWay&) = delete;
  SkipUnderWay& operator=(const SkipUnderWay&) = delete;

 private:
  std::string folder_;
  GitRunner& git_;
};

std::optional<std::string> optional_text(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// A skip's step (`step`) in `folder`, with what the user did during the stop copied aside first:
// Git's skip resets every tracked file to HEAD. The answer names where it went; when Git refused,
// the copies of what Git left as it was go again.
template <typename Step>
Result<RebaseOperationResult> skip_keeping_work(std::string_view folder, const Step& step, GitRunner& git) {
  auto kept = operations::keep_stopped_work(
      folder, {operations::WayOutReset::Hard, "HEAD", {}, "rebase", "omitir el paso del rebase"}, git);
  if (!kept) return kept.err();
  Result<RebaseOperationResult> skipped = step();
  if (!skipped) return operations::refused_after_keeping(skipped.err(), kept.value(), git);
  skipped.value().output = operations::output_after_keeping(kept.value(), std::move(skipped.value().output));
  skipped.value().set_aside = operations::both_set_aside(kept.value().files(), std::move(skipped.value().set_aside));
  return skipped;
}

// A continue or skip without a record: Git's answer for a rebase the system did not start.
// A rebase that stopped again is not reported as completed.
Result<RebaseOperationResult> unrecorded_step(std::string_view root, const GitArgs& args,
                                              const std::optional<std::string>& notice, GitRunner& git) {
  auto stepped = run_git(git, root, args);
  if (!stepped) return stepped.err();
  const bool running = rebase_running_in(root, git);
  return RebaseOperationResult{std::string(running ? kRebaseConflicted : kRebaseCompleted),
                               with_notice(notice, trim_git_output(std::move(stepped).value())), std::nullopt};
}

// A rebase without a record that Git left finished: only its state goes, and the answer says
// so. None when the rebase in `root` is not such a one.
// So is one whose abort Git did but for the removal of its state: it is answered aborted.
std::optional<Result<RebaseOperationResult>> settle_unrecorded_finished(std::string_view root, GitRunner& git) {
  const bool finished = rebase_left_finished(root, git);
  if (!finished && !rebase_left_aborted(root, git)) return std::nullopt;
  const std::string branch = rebased_branch_in(root, git);
  if (auto quit = quit_finished_rebase(root, git); !quit) return Result<RebaseOperationResult>(quit.err());
  return Result<RebaseOperationResult>(
      finished ? RebaseOperationResult{std::string(kRebaseCompleted), finished_rebase_text(branch), std::nullopt}
               : RebaseOperationResult{std::string(kRebaseAborted), aborted_rebase_text(branch), std::nullopt});
}

// A recorded rebase found finished (left so by Git in `folder`, or, with `folder` empty, no
// longer kept by Git while its branch moved): completed, and the answer says so.
Result<RebaseOperationResult> settle_recorded_finished(std::string_view data_dir, std::string_view repo_path,
                                                       std::string_view folder, RebaseOperation operation,
                                                       GitRunner& git) {
  operations::KeptLeftovers kept;
  Status settled = folder.empty() ? complete_rebase(data_dir, repo_path, operation, git, &kept)
                                  : settle_left_finished_rebase(data_dir, repo_path, folder, operation, git, &kept);
  if (!settled) return settled.err();
  std::string text = operations::joined_notice(finished_rebase_text(operation.branch_to_rewrite), kept.notice);
  return RebaseOperationResult{operation.status, std::move(text), std::move(operation), std::move(kept.set_aside)};
}

// A recorded rebase Git left ended in `folder`: finished (settle_recorded_finished), or, in
// place, aborted but for the removal of its state, which is removed and the record with it. None
// when Git still keeps the rebase going.
std::optional<Result<RebaseOperationResult>> settle_recorded_ended(std::string_view data_dir,
                                                                   std::string_view repo_path, std::string_view folder,
                                                                   RebaseOperation& operation, GitRunner& git) {
  if (rebase_left_finished(folder, git, &operation))
    return settle_recorded_finished(data_dir, repo_path, folder, std::move(operation), git);
  if (operation.isolated || !rebase_left_aborted(folder, git, &operation)) return std::nullopt;
  if (auto settled = settle_left_aborted_rebase(data_dir, folder, operation, git); !settled)
    return Result<RebaseOperationResult>(settled.err());
  std::string text = aborted_rebase_text(operation.branch_to_rewrite);
  return Result<RebaseOperationResult>(RebaseOperationResult{operation.status, std::move(text), std::move(operation)});
}

// Runs `step` ("--continue" or "--skip") for the record in `folder` and decides the outcome.
Result<RebaseOperationResult> recorded_step(std::string_view data_dir, std::string_view repo_path,
                                            const std::string& folder, RebaseOperation& operation,
                                            const std::string& step, const std::optional<std::string>& notice,
                                            GitRunner& git) {
  auto editor = rebase_editor_for(data_dir, operation);
  if (!editor) return editor.err();
  // While Git runs the step the record says so: the work tree's index is Git's until it ends.
  // A crash meanwhile leaves "rebasing", which the pending check reads back from Git's state.
  operation.status = std::string(kRebaseRebasing);
  operation.failure_detail.reset();
  if (auto stored = store_rebase_operation(data_dir, operation); !stored) return stored.err();
  // The continue gives Git no editor of its own; the skip runs as Git would by itself. Both
  // take the prepared editors of an interactive rebase.
  GitArgs args = step == "--continue" ? rebase_git_args({"rebase", step}) : GitArgs{"rebase", step};
  const operations::OperationRun run = operations::run_operation(
      git, editor.value() ? GitCall{std::string(folder), args, *editor.value()} : GitCall{std::string(folder), args});
  const Result<std::string>& stepped = run.result;
  const bool running = rebase_running_in(folder, git);
  if (running)
    if (auto settled = settle_recorded_ended(data_dir, repo_path, folder, operation, git)) return std::move(*settled);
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
    if (!stepped) operation.failure_detail = operations::stop_text(run);
    update_rebase_progress(operation, folder, git);
    if (auto stored = store_rebase_operation(data_dir, operation); !stored) return stored.err();
    std::string output = stepped ? trim_git_output(stepped.value()) : operations::stop_text(run);
    return RebaseOperationResult{operation.status, with_notice(notice, std::move(output)), operation};
  }
  operations::KeptLeftovers kept;
  if (auto completed = complete_rebase(data_dir, repo_path, operation, git, &kept); !completed) return completed.err();
  std::string output = with_notice(notice, trim_git_output(stepped.value()));
  if (!kept.notice.empty()) output = output.empty() ? kept.notice : kept.notice + "\n" + output;
  return RebaseOperationResult{operation.status, std::move(output), operation, std::move(kept.set_aside)};
}

}  // namespace

Result<RebaseOperationResult> continue_pending_rebase(std::string_view data_dir, std::string_view repo_path,
                                                      std::string_view root,
                                                      const std::optional<std::string>& operation_id, GitRunner& git) {
  auto found = find_rebase_operation(data_dir, repo_path, operation_id);
  if (!found) return found.err();
  if (!found.value()) {
    if (!rebase_running_in(root, git)) return Err(ErrKind::Validation, "No hay un rebase pendiente para continuar.");
    if (auto settled = settle_unrecorded_finished(root, git)) return std::move(*settled);
    auto notice = prepare_next_step(data_dir, nullptr, root, git);
    if (!notice) return notice.err();
    if (auto free = refuse_continue(root, notice.value(), git); !free) return free.err();
    return unrecorded_step(root, rebase_git_args({"rebase", "--continue"}), notice.value(), git);
  }
  RebaseOperation operation = std::move(*found.value());
  auto folder = rebase_folder(data_dir, repo_path, operation);
  if (!folder) return folder.err();
  if (!rebase_running_in(folder.value(), git))
    return Err(ErrKind::Validation, "Git ya no reconoce el rebase pendiente.");
  if (auto settled = settle_recorded_ended(data_dir, repo_path, folder.value(), operation, git))
    return std::move(*settled);
  auto notice = prepare_next_step(data_dir, &operation, folder.value(), git);
  if (!notice) return notice.err();
  if (auto free = refuse_continue(folder.value(), notice.value(), git); !free) return free.err();
  return recorded_step(data_dir, repo_path, folder.value(), operation, "--continue", notice.value(), git);
}

Result<RebaseOperationResult> skip_pending_rebase(std::string_view data_dir, std::string_view repo_path,
                                                  std::string_view root, const std::optional<std::string>& operation_id,
                                                  GitRunner& git) {
  auto found = find_rebase_operation(data_dir, repo_path, operation_id);
  if (!found) return found.err();
  if (!found.value()) {
    if (!rebase_running_in(root, git)) return Err(ErrKind::Validation, kNothingToSkip);
    if (auto settled = settle_unrecorded_finished(root, git)) return std::move(*settled);
    auto notice = prepare_next_step(data_dir, nullptr, root, git);
    if (!notice) return notice.err();
    return skip_keeping_work(
        root,
        [&] {
          const SkipUnderWay skipping(root, git);
          return unrecorded_step(root, {"rebase", "--skip"}, notice.value(), git);
        },
        git);
  }
  RebaseOperation operation = std::move(*found.value());
  auto folder = rebase_folder(data_dir, repo_path, operation);
  if (!folder) return folder.err();
  if (!rebase_running_in(folder.value(), git)) return Err(ErrKind::Validation, kNothingToSkip);
  if (auto settled = settle_recorded_ended(data_dir, repo_path, folder.value(), operation, git))
    return std::move(*settled);
  auto notice = prepare_next_step(data_dir, &operation, folder.value(), git);
  if (!notice) return notice.err();
  return skip_keeping_work(
      folder.value(),
      [&] {
        const SkipUnderWay skipping(folder.value(), git);
        return recorded_step(data_dir, repo_path, folder.value(), operation, "--skip", notice.value(), git);
      },
      git);
}

Result<RebaseOperationResult> abort_pending_rebase(std::string_view data_dir, std::string_view repo_path,
                                                   const Result<std::string>& root,
                                                   const std::optional<std::string>& operation_id, GitRunner& git) {
  auto found = find_rebase_operation(data_dir, repo_path, operation_id);
  if (!found) return found.err();
  if (!found.value()) {
    if (!root) return root.err();
    if (!rebase_running_in(root.value(), git))
      return Err(ErrKind::Validation, "No hay un rebase pendiente para abortar.");
    // A `git rebase --abort` that cannot put the branch back (its reference, HEAD or the index
    // held by a lock file) says so and still exits 0: the row's gate has refused every lock.
    // A finished rewrite is never undone: only Git's leftover state goes.
    if (auto settled = settle_unrecorded_finished(root.value(), git)) return std::move(*settled);
    auto aborted = abort_git_rebase(root.value(), git);
    if (!aborted) return aborted.err();
    return RebaseOperationResult{std::string(kRebaseAborted),
                                 with_notice(optional_text(aborted.value().notice), aborted.value().output),
                                 std::nullopt, std::move(aborted.value().set_aside)};
  }
  RebaseOperation operation = std::move(*found.value());
  auto folder = rebase_folder(data_dir, repo_path, operation);
  if (!folder) return folder.err();
  // An isolated rebase moves its branch only when it ends, so its worktree goes whole instead,
  // whatever a killed Git left there (a stale index.lock stops `git rebase --abort`): the row's
  // gate asks only that no Git works there.
  // A finished rewrite is never undone, and never reported aborted: a rebase Git left finished
  // only has its state removed, and one Git no longer keeps whose branch moved is completed.
  const bool running = rebase_running_in(folder.value(), git);
  if (running)
    if (auto settled = settle_recorded_ended(data_dir, repo_path, folder.value(), operation, git))
      return std::move(*settled);
  // A branch that cannot be read (deleted meanwhile) leaves the abort to go on as before.
  if (!running && is_folder(std::string(repo_path))) {
    auto moved = rebased_branch_moved(repo_path, operation, git);
    if (moved && moved.value()) return settle_recorded_finished(data_dir, repo_path, "", std::move(operation), git);
  }
  // A rebase already ended elsewhere (in a terminal) needs no Git run. Files moved out of
  // Git's way are named in the answer, and in a failure after they were moved.
  std::string notice;
  std::optional<SetAsideFiles> set_aside;
  // The worktree of an isolated rebase is removed file by file: a process killed meanwhile
  // leaves its rebase with files missing, which only the abort may finish (the mark). What
  // the user has there is moved out first.
  if (operation.isolated) {
    auto kept = keep_worktree_files(repo_path, folder.value(), operation.operation_id, running, set_aside, git);
    if (!kept) return kept.err();
    notice = std::move(kept).value();
  }
  if (!operation.isolated && running) {
    auto aborted = abort_git_rebase(folder.value(), git);
    if (!aborted) return aborted.err();
    notice = std::move(aborted.value().notice);
    set_aside = std::move(aborted.value().set_aside);
  }
  const auto failed = [&notice](const Err& failure) {
    return notice.empty() ? failure : failure.with_message(failure.message + "\n" + notice);
  };
  operation.status = std::string(kRebaseAborted);
  if (auto stored = store_rebase_operation(data_dir, operation); !stored) return failed(stored.err());
  (void)remove_rebase_editor(data_dir, operation);
  operations::KeptLeftovers kept;
  Status removed = operation.isolated ? cleanup_rebase_worktree(data_dir, operation, repo_path, git, &kept)
                                      : remove_rebase_operation(data_dir, operation.operation_id);
  if (!removed) return failed(removed.err());
  // What the user wrote there while the files were moved out is kept too.
  notice = operations::joined_notice(std::move(notice), kept.notice);
  set_aside = operations::both_set_aside(std::move(set_aside), std::move(kept.set_aside));
  return RebaseOperationResult{operation.status, std::move(notice), operation, std::move(set_aside)};
}

Result<std::string> cleanup_failed_rebase(std::string_view data_dir, std::string_view repo_path,
                                          std::string_view operation_id, GitRunner& git) {
  auto found = find_rebase_operation(data_dir, repo_path, std::string(operation_id));
  if (!found) return found.err();
  if (!found.value()) return Err(ErrKind::NotFound, "La operación pendiente ya no existe.");
  RebaseOperation& operation = *found.value();
  // A finished record (completed, aborted) has only leftovers to clean, and so has a rebase Git
  // left finished; a rebase still waiting for its user is continued or aborted instead.
  if (operation.status != kRebaseFailed && operation.status != kRebaseCompleted && operation.status != kRebaseAborted) {
    auto folder = rebase_folder(data_dir, repo_path, operation);
    if (folder && rebase_running_in(folder.value(), git)) {
      if (rebase_left_finished(folder.value(), git, &operation)) {
        operations::KeptLeftovers kept;
        auto settled = settle_left_finished_rebase(data_dir, repo_path, folder.value(), operation, git, &kept);
        if (!settled) return settled.err();
        return std::move(kept.notice);
      }
      if (!operation.isolated && rebase_left_aborted(folder.value(), git, &operation)) {
        if (auto settled = settle_left_aborted_rebase(data_dir, folder.value(), operation, git); !settled)
          return settled.err();
        return std::string();
      }
    }
    return Err(ErrKind::Validation, "Solo se puede limpiar una operación inválida.");
  }
  std::string notice;
  if (operation.isolated) {
    auto folder = owned_rebase_worktree(data_dir, operation);
    if (!folder) return folder.err();
    // The worktree goes, with what the user left there moved aside first: an isolated rebase
    // moves its branch only when it ends. Git forgets a worktree whose folder is already gone,
    // so the branch it held is free again.
    if (is_folder(repo_path)) {
      auto removed = operations::remove_settled_worktree(
          repo_path, folder.value(), operations::WorktreeOwner{"rebase", operation.operation_id}, git);
      if (!removed) return removed.err();
      notice = std::move(removed.value().notice);
      log_rebase_event(operation, "cleanup", "worktree removed and pruned");
    } else if (auto removed = operations::remove_orphaned_worktree(folder.value()); !removed) {
      return removed.err();
    }
  }
  (void)remove_rebase_editor(data_dir, operation);
  if (auto dropped = remove_rebase_operation(data_dir, operation.operation_id); !dropped)
    return notice.empty() ? dropped.err() : dropped.err().with_message(dropped.error() + "\n" + notice);
  return notice;
}

}  // namespace tw::git::rebases
