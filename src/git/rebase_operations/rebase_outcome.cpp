#include "git/rebase_operations/rebase_outcome.h"

#include "core/text.h"
#include "git/hook_trace.h"
#include "git/operations/operation_stop.h"
#include "git/operations/refused_operations.h"
#include "git/rebase_operations/finished_rebase.h"
#include "git/rebase_operations/pending_rebase.h"
#include "git/rebase_operations/rebase_editor.h"
#include "git/rebase_operations/rebase_progress.h"
#include "git/rebase_operations/rebase_start.h"
#include "git/rebase_operations/rebase_store.h"
#include "git/runner.h"

namespace tw::git::rebases {
namespace {

// A start that failed without conflicts (a hook, the signing program, a file in the way):
// recorded as "failed" first, so that a crash leaves a record to examine; then the rebase Git
// still keeps is aborted and the editor folder, an isolated worktree and the record are
// removed. When the abort fails, the record stays with the rebase for the user to abort.
Err give_up_started_rebase(std::string_view data_dir, std::string_view repo_path, std::string_view folder,
                           RebaseOperation& operation, const Err& failure, bool running, GitRunner& git) {
  operation.status = std::string(kRebaseFailed);
  operation.failure_detail = failure.message;
  if (auto stored = store_rebase_operation(data_dir, operation); !stored) return stored.err();
  log_rebase_event(operation, "failed", running ? "rebase stopped without conflicts; aborting" : "Git kept no rebase");
  if (running) {
    Err answer = operations::undo_refused_operation(folder, "rebase", failure, git);
    // Still in progress: the record stays with it, for the user to abort.
    if (rebase_running_in(folder, git)) return answer;
  }
  (void)remove_rebase_editor(data_dir, operation);
  // A worktree Git will not remove keeps its "failed" record for the cleanup; the answer stays
  // Git's failure.
  if (operation.isolated)
    (void)cleanup_rebase_worktree(data_dir, operation, repo_path, git);
  else
    (void)remove_rebase_operation(data_dir, operation.operation_id);
  return failure;
}

}  // namespace

Result<std::optional<EnvPairs>> rebase_editor_for(std::string_view data_dir, const RebaseOperation& operation) {
  if (!operation.interactive) return std::optional<EnvPairs>{};
  auto editor = prepare_rebase_editor(data_dir, operation);
  if (!editor) return editor.err();
  return std::optional<EnvPairs>(std::move(editor).value());
}

StartedRebaseRun run_started_rebase(std::string_view folder, const RebaseOperation& operation,
                                    const std::optional<EnvPairs>& editor, GitRunner& git) {
  const std::string base = "refs/heads/" + operation.base_branch;
  const HookTrace trace;
  GitCall call{std::string(folder), rebase_git_args({"rebase", "--no-autostash", base}), trace.environment()};
  if (editor) {
    // A commit that the base's changes leave empty is dropped, as a plain rebase does, rather
    // than stopped at as if it were an "edit" step.
    call.args = rebase_git_args({"rebase", "--interactive", "--empty=drop", "--no-autostash", base});
    call.env.insert(call.env.end(), editor->begin(), editor->end());
  }
  StartedRebaseRun started;
  started.run = operations::run_operation(git, call);
  if (auto failed = trace.failed_hook("post-checkout")) {
    std::string notice =
        "El hook post-checkout falló (código " + std::to_string(failed->code) + ") y Git siguió con el rebase.";
    const std::string& told = started.run.result ? started.run.errors : started.run.result.err().git_stderr;
    if (!trim(told).empty()) notice += "\n" + trim(told);
    started.hook_notice = std::move(notice);
  }
  return started;
}

Result<RebaseOperationResult> settle_started_rebase(std::string_view data_dir, std::string_view repo_path,
                                                    std::string_view folder, RebaseOperation& operation,
                                                    const StartedRebaseRun& started, GitRunner& git) {
  const operations::OperationRun& operation_run = started.run;
  const Result<std::string>& run = operation_run.result;
  const auto told = [&](std::string output) {
    if (!started.hook_notice) return output;
    return output.empty() ? *started.hook_notice : output + "\n" + *started.hook_notice;
  };
  const bool running = rebase_running_in(folder, git);
  // Git killed after it rewrote the branch (in its post-rewrite hook) failed, but the rebase is
  // done: it is completed, never aborted.
  // What was left in a temporary worktree that goes (a hook's files) is moved aside and named.
  operations::KeptLeftovers kept;
  if (running && rebase_left_finished(folder, git, &operation)) {
    if (auto settled = settle_left_finished_rebase(data_dir, repo_path, folder, operation, git, &kept); !settled)
      return settled.err();
    return RebaseOperationResult{
        operation.status, operations::joined_notice(finished_rebase_text(operation.branch_to_rewrite), kept.notice),
        operation, std::move(kept.set_aside)};
  }
  if (run && !running) {
    if (auto completed = complete_rebase(data_dir, repo_path, operation, git, &kept); !completed)
      return completed.err();
    // Only the interactive rebase in place answers with Git's output as it is.
    std::string output = operation.interactive && !operation.isolated ? run.value() : trim_git_output(run.value());
    output = told(std::move(output));
    if (!kept.notice.empty()) output = output.empty() ? kept.notice : output + "\n" + kept.notice;
    return RebaseOperationResult{operation.status, std::move(output), operation, std::move(kept.set_aside)};
  }
  if (run) {
    operation.status = std::string(kRebaseReadyToContinue);
    update_rebase_progress(operation, folder, git);
    if (auto stored = store_rebase_operation(data_dir, operation); !stored) return stored.err();
    return RebaseOperationResult{operation.status, told(trim_git_output(run.value())), operation};
  }
  const auto stop = running ? operations::stop_kind(folder, run.err(), git) : operations::StopKind::Refused;
  if (stop != operations::StopKind::Refused) {
    // Conflicts rerere resolved and staged wait, like others, for the user to review them.
    const bool resolved = stop == operations::StopKind::ResolvedByRerere;
    operation.status = std::string(resolved ? kRebaseReadyToContinue : kRebaseConflicted);
    operation.failure_detail = operations::stop_text(operation_run);
    update_rebase_progress(operation, folder, git);
    if (auto stored = store_rebase_operation(data_dir, operation); !stored) return stored.err();
    log_rebase_event(operation, "conflicted",
                     operation.isolated ? "Git retained an isolated rebase" : "Git retained an active rebase");
    return RebaseOperationResult{operation.status, told(*operation.failure_detail), operation};
  }
  return give_up_started_rebase(data_dir, repo_path, folder, operation, run.err(), running, git);
}

}  // namespace tw::git::rebases
