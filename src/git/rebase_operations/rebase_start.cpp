#include "git/rebase_operations/rebase_start.h"

#include <fmt/format.h>

#include "git/branch_checks.h"
#include "git/merge_operations/merge_store.h"
#include "git/operation_files.h"
#include "git/operations/operation_ids.h"
#include "git/rebase_operations/isolated_rebase.h"
#include "git/rebase_operations/pending_rebase.h"
#include "git/rebase_operations/rebase_analysis.h"
#include "git/rebase_operations/rebase_outcome.h"
#include "git/rebase_operations/rebase_plan.h"
#include "git/rebase_operations/rebase_plan_commits.h"
#include "git/rebase_operations/rebase_store.h"
#include "git/remotes/push.h"
#include "git/validators.h"

namespace tw::git::rebases {
namespace {

constexpr const char* kNothingToRewrite = "No hay commits que reescribir en esta operación.";

Err refusal(const RebasePreview& preview) {
  // Uncommitted changes in the branch to rewrite would be overwritten; anything else is a refusal.
  const ErrKind kind = preview.status == "dirty" ? ErrKind::WouldOverwrite : ErrKind::Validation;
  return Err(kind, preview.unavailable_reason.value_or(kNothingToRewrite));
}

// The source's upstream as the branch list names it, and the commit it points to now.
Status read_upstream(std::string_view root, std::string_view repo_path, std::string_view source,
                     RebaseStartFacts& facts, GitRunner& git) {
  auto upstream = branch_upstream(root, source, git);
  if (!upstream) return upstream.err();
  if (upstream.value() && !upstream.value()->empty()) facts.upstream = std::move(upstream).value();
  if (!facts.upstream) return ok_status();
  auto head = run_git(git, repo_path, {"rev-parse", "--verify", "--end-of-options", *facts.upstream});
  if (head) {
    std::string text = trim_git_output(std::move(head).value());
    if (!text.empty()) facts.upstream_head = std::move(text);
  }
  return ok_status();
}

Result<RebaseOperationResult> rebase_in_place(std::string_view data_dir, const RebaseRequest& request,
                                              std::string_view root, const RebaseStartFacts& facts, GitRunner& git) {
  RebaseOperation operation = new_rebase_operation(request, facts, false, std::nullopt);
  operation.status = std::string(kRebaseRebasing);
  if (auto stored = store_rebase_operation(data_dir, operation); !stored) return stored.err();
  log_rebase_event(operation, "start", "rewriting the active workspace branch");

  Result<std::string> rebased = std::string();
  if (operation.interactive) {
    // A failed editor preparation is the answer; the record stays "rebasing".
    auto editor = rebase_editor_for(data_dir, operation);
    if (!editor) return editor.err();
    rebased = run_started_rebase(request.repo_path, operation, editor.value(), git);
  } else {
    rebased = rebase_in_workspace(root, request.source, request.base, git);
  }
  return settle_started_rebase(data_dir, request.repo_path, request.repo_path, operation, rebased, git);
}

}  // namespace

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
  operation.interactive = request.plan.has_value();
  operation.interactive_todo = request.plan;
  return operation;
}

GitArgs rebase_git_args(std::initializer_list<std::string> rest) {
  GitArgs args = {"-c", "core.editor=true",
                  "-c", "rebase.autoSquash=false",
                  "-c", "rebase.updateRefs=false",
                  "-c", "rebase.abbreviateCommands=false",
                  "-c", "rebase.missingCommitsCheck=ignore"};
  args.insert(args.end(), rest);
  return args;
}

Result<std::string> rebase_in_workspace(std::string_view root, std::string_view branch, std::string_view base,
                                        GitRunner& git) {
  if (auto valid = validate_branch_name(root, branch, git); !valid) return valid.err();
  if (auto valid = validate_branch_name(root, base, git); !valid) return valid.err();
  if (auto operation = merge_or_rebase_in_progress(root, git))
    return Err(ErrKind::Validation,
               fmt::format("Ya hay un {} pendiente. Resuélvelo o abórtalo antes de iniciar otro.", *operation));
  auto current = require_current_branch(root, git);
  if (!current) return current.err();
  if (current.value() != branch)
    return Err(ErrKind::Validation, fmt::format("La rama «{}» no está activa en este workspace.", branch));
  if (branch == base) return Err(ErrKind::Validation, "La rama a reescribir y la base deben ser distintas.");
  auto exists = local_branch_exists(root, base, git);
  if (!exists) return exists.err();
  if (!exists.value()) return Err(ErrKind::NotFound, fmt::format("La rama local «{}» no existe.", base));
  return trim_git_output(
      run_git(git, root, rebase_git_args({"rebase", "--no-autostash", "refs/heads/" + std::string(base)})));
}

Result<RebaseOperationResult> start_rebase_operation(std::string_view data_dir, const RebaseRequest& request,
                                                     GitRunner& git) {
  const std::string& root = request.root;
  // With a plan, the listing of the commits makes the analysis itself (made once, not twice).
  RebaseRequest checked = request;
  RebasePreview analysed;
  if (request.plan) {
    auto listed = list_rebase_commits(root, request.source, request.base, git);
    if (!listed) return listed.err();
    if (!listed.value().preview.can_rebase) return refusal(listed.value().preview);
    auto plan = check_rebase_plan(*request.plan, listed.value().commits);
    if (!plan) return plan.err();
    checked.plan = std::move(plan).value();
    analysed = std::move(listed.value().preview);
  } else {
    auto preview = analyze_rebase(root, request.source, request.base, git);
    if (!preview) return preview.err();
    if (!preview.value().can_rebase) return refusal(preview.value());
    analysed = std::move(preview).value();
  }

  auto merge_uses = merges::pending_merge_uses_branch(data_dir, request.repo_path, {request.source, request.base});
  if (!merge_uses) return merge_uses.err();
  if (merge_uses.value())
    return Err(ErrKind::Validation,
               "Otra operación aislada utiliza una de estas ramas. Resuélvela o abórtala antes del rebase.");
  auto pending = find_rebase_operation(data_dir, request.repo_path, std::nullopt);
  if (!pending) return pending.err();
  if (pending.value()) return Err(ErrKind::Validation, "Ya existe un rebase pendiente en este repositorio.");

  RebaseStartFacts facts;
  facts.published_commits = analysed.published_commits;
  auto source_head = resolve_branch_head(root, request.source, git);
  if (!source_head) return source_head.err();
  facts.source_head = std::move(source_head).value();
  auto base_head = resolve_branch_head(root, request.base, git);
  if (!base_head) return base_head.err();
  facts.base_head = std::move(base_head).value();
  auto workspace = require_current_branch(root, git);
  if (!workspace) return workspace.err();
  facts.workspace_branch = std::move(workspace).value();
  if (auto upstream = read_upstream(root, request.repo_path, request.source, facts, git); !upstream)
    return upstream.err();

  if (analysed.requires_isolated_worktree) return rebase_isolated(data_dir, checked, facts, git);
  return rebase_in_place(data_dir, checked, root, facts, git);
}

}  // namespace tw::git::rebases
