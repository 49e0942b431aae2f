/*
 * Takes a rebase request from its checks to its first run. start_rebase_operation analyses the
 * branches, checks a plan if there is one, looks for pending merges and rebases, gathers the start
 * facts, and then hands over to rebase_isolated or to rebase_in_place. The refusals on this path
 * all come before rebase_in_place stores its record, so a start refused here adds nothing to the
 * operation file. In place, the order is record, log, Git run, settlement: whatever Git does
 * already has a record to be settled against.
 */
#include "git/rebase_operations/rebase_start.h"

#include "git/merge_operations/merge_store.h"
#include "git/operation_files.h"
#include "git/operations/operation_ids.h"
#include "git/operations/way_out_gate.h"
#include "git/rebase_operations/isolated_rebase.h"
#include "git/rebase_operations/pending_rebase.h"
#include "git/rebase_operations/rebase_analysis.h"
#include "git/rebase_operations/rebase_outcome.h"
#include "git/rebase_operations/rebase_plan.h"
#include "git/rebase_operations/rebase_plan_commits.h"
#include "git/rebase_operations/rebase_store.h"

namespace tw::git::rebases {
namespace {

constexpr const char* kNothingToRewrite = "No hay commits que reescribir en esta operación.";

Err refusal(const RebasePreview& preview) {
  // Uncommitted changes in the branch to rewrite would be overwritten; anything else is a refusal.
  const ErrKind kind = preview.status == "dirty" ? ErrKind::WouldOverwrite : ErrKind::Validation;
  // The analysis may refuse without giving a reason; the fallback keeps the error from being
  // blank.
  return Err(kind, preview.unavailable_reason.value_or(kNothingToRewrite));
}

// The commit the source's upstream points to now; none when it cannot be read.
std::optional<std::string> upstream_head(std::string_view root, const std::string& upstream, GitRunner& git) {
  // "--verify" makes rev-parse answer with exactly one object name or fail, and "--end-of-options"
  // keeps an upstream name that begins with a dash from being read as an option.
  auto head = run_git(git, root, {"rev-parse", "--verify", "--end-of-options", upstream});
  // A missing upstream commit does not stop the start: the record then carries null in
  // upstream_head_before while upstream still holds the name.
  if (!head) return std::nullopt;
  std::string text = trim_git_output(std::move(head).value());
  if (text.empty()) return std::nullopt;
  return text;
}

// The facts of the start, all taken from the analysis but the upstream's commit.
RebaseStartFacts start_facts(std::string_view root, const RebaseRequest& request, const RebaseAnalysis& analysed,
                             GitRunner& git) {
  RebaseStartFacts facts;
  facts.published_commits = analysed.preview.published_commits;
  facts.workspace_branch = analysed.preview.workspace_branch;
  // A rebase the analysis allows has both branches listed.
  if (const operations::ListedBranch* source = analysed.branches.find(request.source)) {
    // Head and upstream are copied from the same listing the analysis judged, not read again, so
    // the recorded "before" commit matches what was checked.
    facts.source_head = source->head;
    facts.upstream = source->upstream;
  }
  if (const operations::ListedBranch* base = analysed.branches.find(request.base)) facts.base_head = base->head;
  // The one Git call of this function, made only when the source tracks an upstream.
  if (facts.upstream) facts.upstream_head = upstream_head(root, *facts.upstream, git);
  return facts;
}

Result<RebaseOperationResult> rebase_in_place(std::string_view data_dir, const RebaseRequest& request,
                                              std::string_view root, const RebaseStartFacts& facts, GitRunner& git) {
  RebaseOperation operation = new_rebase_operation(request, facts, false, std::nullopt);
  operation.status = std::string(kRebaseRebasing);
  // The record must be on disk before Git starts. If it cannot be stored, the start ends here and
  // the branch has not been touched.
  if (auto stored = store_rebase_operation(data_dir, operation); !stored) return stored.err();
  log_rebase_event(operation, "start", "rewriting the active workspace branch");

  StartedRebaseRun rebased;
  if (operation.interactive) {
    // A failed editor preparation is the answer; the record stays "rebasing".
    auto editor = rebase_editor_for(data_dir, operation);
    // Returning here skips settle_started_rebase, so nothing in this function removes the record
    // stored above.
    if (!editor) return editor.err();
    rebased = run_started_rebase(request.repo_path, operation, editor.value(), git);
  } else {
    rebased = run_started_rebase(root, operation, std::nullopt, git);
  }
  return settle_started_rebase(data_dir, request.repo_path, request.repo_path, operation, rebased, git);
}

}  // namespace

// Fills the record from the request and the facts without storing it; storing, and moving the
// status on from "preparing", is left to the caller, as rebase_in_place does.
RebaseOperation new_rebase_operation(const RebaseRequest& request, const RebaseStartFacts& facts, bool isolated,
                                     std::optional<std::string> worktree_folder) {
  RebaseOperation operation;
  operation.operation_id = operations::new_rebase_operation_id();
  operation.repository_id = repository_id(request.repo_path);
  operation.repository_path = request.repo_path;
  operation.branch_to_rewrite = request.source;
  operation.base_branch = request.base;
  operation.original_workspace_branch = facts.workspace_branch;
  operation.temporary_worktree_path = std::move(worktree_folder);
  operation.started_at = operations::unix_millis_now();
  operation.status = "preparing";
  operation.source_head_before = facts.source_head;
  operation.base_head_before = facts.base_head;
  operation.isolated = isolated;
  operation.upstream = facts.upstream;
  operation.upstream_head_before = facts.upstream_head;
  operation.published_commits = facts.published_commits;
  // Having a plan is what makes a rebase interactive, not what the plan holds: an empty list would
  // still set this to true.
  operation.interactive = request.plan.has_value();
  operation.interactive_todo = request.plan;
  return operation;
}

GitArgs rebase_git_args(std::initializer_list<std::string> rest) {
  // Git takes "-c" settings only before the subcommand, so `rest` has to begin with it: {"rebase",
  // "--continue"} gives the ten arguments below followed by those two. The editor `true` exits
  // with success at once and leaves the message file as it was.
  GitArgs args = {"-c", "core.editor=true",
                  "-c", "rebase.autoSquash=false",
                  "-c", "rebase.updateRefs=false",
                  "-c", "rebase.abbreviateCommands=false",
                  "-c", "rebase.missingCommitsCheck=ignore"};
  args.insert(args.end(), rest);
  return args;
}

// Answers with the first check that fails. The branches are analysed first because the later
// steps, from the plan check to the facts, rely on a rebase the analysis allows.
Result<RebaseOperationResult> start_rebase_operation(std::string_view data_dir, const RebaseRequest& request,
                                                     GitRunner& git) {
  const std::string& root = request.root;
  auto analysis = analyse_rebase_branches(root, request.source, request.base, git);
  if (!analysis) return analysis.err();
  const RebaseAnalysis& analysed = analysis.value();
  if (!analysed.preview.can_rebase) return refusal(analysed.preview);
  // The request is const, so a copy carries the plan in the form check_rebase_plan returns it.
  // From here on the run must be given `checked`; passing `request` would run the plan as it was
  // received.
  RebaseRequest checked = request;
  if (request.plan) {
    auto commits = read_replayed_commits(root, request.source, request.base, git);
    if (!commits) return commits.err();
    auto plan = check_rebase_plan(*request.plan, commits.value());
    if (!plan) return plan.err();
    checked.plan = std::move(plan).value();
  }

  // A pending merge blocks the start only when it uses one of these two branches, unlike the
  // rebase check below, which looks at the whole repository.
  auto merge_uses = merges::pending_merge_uses_branch(data_dir, request.repo_path, {request.source, request.base});
  if (!merge_uses) return merge_uses.err();
  if (merge_uses.value())
    return Err(ErrKind::Validation,
               "Otra operación aislada utiliza una de estas ramas. Resuélvela o abórtala antes del rebase.");
  // Without an operation identifier the lookup matches any rebase recorded for this repository, so
  // one pending rebase blocks another even on unrelated branches.
  auto pending = find_rebase_operation(data_dir, request.repo_path, std::nullopt);
  if (!pending) return pending.err();
  if (pending.value()) return Err(ErrKind::Validation, "Ya existe un rebase pendiente en este repositorio.");
  const RebaseStartFacts facts = start_facts(root, request, analysed, git);
  if (analysed.preview.requires_isolated_worktree) return rebase_isolated(data_dir, checked, facts, git);
  return rebase_in_place(data_dir, checked, root, facts, git);
}

}  // namespace tw::git::rebases
