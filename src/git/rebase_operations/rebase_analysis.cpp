/*
 * Works out what a rebase of one local branch onto another would do and folds the answer into a
 * preview with one status. The analysis reads the branches first, then the working tree, the
 * source's other worktree and any operation under way, and counts commits only when none of these
 * has ended it. A failed Git read comes back as an error, while a rebase that cannot start now is
 * a normal result with can_rebase false. Both commit counts build on the same rev-list selection,
 * so the published ones are a subset of those to replay.
 */
#include "git/rebase_operations/rebase_analysis.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "core/text.h"
#include "git/branch_checks.h"
#include "git/branch_tip.h"
#include "git/remotes/push.h"
#include "git/repository_state.h"
#include "git/runner.h"
#include "git/status.h"
#include "git/validators.h"
#include "git/worktrees/worktree_list.h"

namespace tw::git::rebases {
namespace {

constexpr const char* kSameBranch = "La rama a reescribir y la base deben ser distintas.";
constexpr const char* kBadCount = "Git devolvió un conteo de commits no válido.";

std::string branch_ref(std::string_view branch) { return "refs/heads/" + std::string(branch); }

// "refs/heads/base..refs/heads/branch": full names, so a tag of the same name never counts.
std::string range(std::string_view base, std::string_view branch) {
  return branch_ref(base) + ".." + branch_ref(branch);
}

// The commits that one rev-list run prints, one full hash a line.
Result<std::set<std::string>> listed_commits(std::string_view root, const GitArgs& args, GitRunner& git) {
  auto listed = run_git(git, root, args);
  if (!listed) return listed.err();
  std::set<std::string> commits;
  // Each hash is copied into the set because the views point into the output, which ends with this
  // function. Blank lines would otherwise count as commits.
  for (std::string_view line : split_lines(listed.value())) {
    std::string_view hash = trim_view(line);
    if (!hash.empty()) commits.emplace(hash);
  }
  return commits;
}

}  // namespace

Json to_json(const RebasePreview& preview) {
  Json out = Json::object();
  out["sourceBranch"] = preview.source_branch;
  out["baseBranch"] = preview.base_branch;
  out["workspaceBranch"] = preview.workspace_branch;
  out["commitsToReapply"] = preview.commits_to_reapply;
  out["publishedCommits"] = preview.published_commits;
  out["status"] = preview.status;
  out["workspaceDirty"] = preview.workspace_dirty;
  out["sourceIsWorkspace"] = preview.source_is_workspace;
  out["requiresIsolatedWorktree"] = preview.requires_isolated_worktree;
  out["sourceWorktreePath"] = optional_json(preview.source_worktree_path);
  out["canRebase"] = preview.can_rebase;
  out["unavailableReason"] = optional_json(preview.unavailable_reason);
  return out;
}

void mark_blocked_by_pending_operation(RebasePreview& preview) {
  // Status and can_rebase change together, so can_rebase stays true only with "ready"; a reason
  // the analysis gave earlier is replaced.
  preview.status = "incompatible";
  preview.can_rebase = false;
  preview.unavailable_reason =
      "No se puede iniciar el rebase mientras haya otra operación Git en curso. Resuélvela o abórtala antes de "
      "continuar.";
}

std::optional<std::string> merge_or_rebase_in_progress(std::string_view folder, GitRunner& git) {
  RepositoryState state = read_repository_state(folder, git);
  // A merge is looked at first, so it is the answer when both are reported; other states give
  // none.
  if (state.merge) return "merge";
  if (state.rebase) return "rebase";
  return std::nullopt;
}

Result<std::uint32_t> read_commit_count(std::string_view output, const std::string& message) {
  auto count = parse_u32(trim_view(output));
  if (!count) return Err(ErrKind::Git, message);
  return *count;
}

GitArgs replayed_commits_args(std::string_view base, std::string_view branch) {
  // The three dots matter: --cherry-pick compares changes across the two sides, and with two dots
  // there would be no base side to compare with. If the branch has A, B and C and the base holds a
  // copy of B, --right-only leaves A and C, so the count is 2.
  return {"--no-merges", "--cherry-pick", "--right-only", branch_ref(base) + "..." + branch_ref(branch)};
}

Result<std::uint32_t> count_commits_to_reapply(std::string_view root, std::string_view base, std::string_view branch,
                                               GitRunner& git) {
  GitArgs args = {"rev-list", "--count"};
  for (std::string& arg : replayed_commits_args(base, branch)) args.push_back(std::move(arg));
  // The closing "--" marks everything before it as revisions, so a file with the same name cannot
  // make an argument ambiguous.
  args.push_back("--");
  auto counted = run_git(git, root, args);
  if (!counted) return counted.err();
  return read_commit_count(counted.value(), kBadCount);
}

Result<std::optional<std::string>> branch_upstream(std::string_view root, std::string_view branch, GitRunner& git) {
  auto listed = run_git(git, root, local_branch_query());
  if (!listed) return listed.err();
  for (GitBranch& entry : parse_local_branches(listed.value()))
    if (entry.name == branch) return std::move(entry.upstream);
  return std::optional<std::string>();
}

Result<std::uint32_t> count_published_commits(std::string_view root, std::string_view branch, std::string_view base,
                                              const std::optional<std::string>& upstream,
                                              std::uint32_t commits_to_reapply, GitRunner& git) {
  // Zero also arrives here when the source already contains the base, and then no Git run is
  // needed.
  if (commits_to_reapply == 0) return 0u;
  if (!upstream || upstream->empty()) return 0u;
  // The commits the rebase replays, less those the upstream does not have: each commit is
  // looked up by itself, so one the base already has a copy of is never counted.
  GitArgs replayed_args = {"rev-list"};
  for (std::string& arg : replayed_commits_args(base, branch)) replayed_args.push_back(std::move(arg));
  replayed_args.push_back("--");
  auto replayed = listed_commits(root, replayed_args, git);
  if (!replayed) return replayed.err();
  // These are the branch's commits that neither the base nor the upstream reaches. With A, B and C
  // on the branch, a copy of B in the base and the upstream at A, this lists B and C while the
  // replayed set is A and C: only A is missing here, so 1 is published. Subtracting the sizes
  // would give 0. --end-of-options keeps an upstream name that starts with a dash from being read
  // as an option.
  auto unpublished = listed_commits(
      root, {"rev-list", "--no-merges", range(base, branch), "--not", "--end-of-options", *upstream, "--"}, git);
  if (!unpublished) return unpublished.err();
  std::uint32_t published = 0;
  for (const std::string& commit : replayed.value())
    if (!unpublished.value().contains(commit)) ++published;
  // The total came from an earlier Git run, and the branch may have moved since; the cap keeps the
  // published count from exceeding it.
  return std::min(published, commits_to_reapply);
}

Result<RebaseAnalysis> analyse_rebase_branches(std::string_view root, std::string_view source, std::string_view base,
                                               GitRunner& git) {
  auto branches = operations::read_operation_branches(root, source, base, git);
  if (!branches) return branches.err();
  auto workspace = operations::workspace_branch(root, branches.value(), git);
  if (!workspace) return workspace.err();

  // The branches are moved only after workspace_branch has read them; from here on they are read
  // through the analysis.
  RebaseAnalysis analysis{RebasePreview{}, std::move(branches).value()};
  RebasePreview& preview = analysis.preview;
  preview.source_branch = std::string(source);
  preview.base_branch = std::string(base);
  preview.workspace_branch = workspace.value();

  // Answered before the two names are looked up in the list and before any count: the counts stay
  // 0 and can_rebase keeps its default of false.
  if (source == base) {
    auto status = read_working_tree_status(root, git);
    if (!status) return status.err();
    preview.status = "same-branch";
    preview.workspace_dirty = !status.value().clean;
    preview.source_is_workspace = source == preview.workspace_branch;
    preview.unavailable_reason = kSameBranch;
    return analysis;
  }

  auto source_branch = operations::require_listed_branch(analysis.branches, source);
  if (!source_branch) return source_branch.err();
  if (auto exists = operations::require_listed_branch(analysis.branches, base); !exists) return exists.err();
  auto status = read_working_tree_status(root, git);
  if (!status) return status.err();
  preview.workspace_dirty = !status.value().clean;

  if (source == preview.workspace_branch) {
    preview.source_is_workspace = true;
  } else {
    preview.requires_isolated_worktree = true;
    // Git does not normally check out one branch in two worktrees, so a source open elsewhere
    // blocks the temporary one; its path is kept for the status below.
    auto elsewhere = find_worktree_for_branch(root, source, git);
    if (!elsewhere) return elsewhere.err();
    preview.source_worktree_path = elsewhere.value();
  }

  // This return comes after the dirty and worktree fields are filled and before the counts, which
  // therefore stay 0.
  if (auto operation = operation_in_progress(root, git)) {
    preview.status = "incompatible";
    preview.unavailable_reason = fmt::format(
        "No se puede iniciar el rebase mientras haya un {} en curso. Resuélvelo o abórtalo antes de continuar.",
        *operation);
    return analysis;
  }

  auto to_reapply = count_commits_to_reapply(root, base, source, git);
  if (!to_reapply) return to_reapply.err();
  // A base that is an ancestor of the source means the source already sits on the base's tip. With
  // two commits on top of the base, rev-list counts 2, yet the preview says 0 and ends as
  // "up-to-date".
  const bool base_contained =
      to_reapply.value() > 0 &&
      git_succeeds(git, root, {"merge-base", "--is-ancestor", branch_ref(base), branch_ref(source)});
  preview.commits_to_reapply = base_contained ? 0 : to_reapply.value();
  auto published =
      count_published_commits(root, source, base, source_branch.value()->upstream, preview.commits_to_reapply, git);
  if (!published) return published.err();
  preview.published_commits = published.value();

  // The order decides which reason is told: nothing to replay wins over a branch open elsewhere,
  // and that over local changes. Local changes block only when the source is the workspace branch,
  // since otherwise the rebase runs in its own worktree.
  if (preview.commits_to_reapply == 0) {
    preview.status = "up-to-date";
  } else if (preview.source_worktree_path) {
    preview.status = "unavailable";
    preview.unavailable_reason = fmt::format(
        "«{}» ya está abierta en otro worktree. Tarnwick no modificará ese workspace automáticamente.", source);
  } else if (preview.source_is_workspace && preview.workspace_dirty) {
    preview.status = "dirty";
    preview.unavailable_reason = fmt::format(
        "Tienes cambios locales sin commit en {}. Guárdalos, prepáralos o crea un commit antes de reescribir esta "
        "rama.",
        source);
  } else {
    preview.status = "ready";
  }
  // Derived from the status, so a new blocking case needs only its own status; the early returns
  // above rely on the default of false.
  preview.can_rebase = preview.status == "ready";
  return analysis;
}

Result<RebasePreview> analyze_rebase(std::string_view root, std::string_view source, std::string_view base,
                                     GitRunner& git) {
  auto analysis = analyse_rebase_branches(root, source, base, git);
  if (!analysis) return analysis.err();
  return std::move(analysis.value().preview);
}

}  // namespace tw::git::rebases
