/*
 * Creates, renames, switches to, deletes and sets the upstream of branches, checking the names
 * first and running the one changing Git command last. Rename and local deletion also consult the
 * stored merge records, and rename the rebase records, before they touch the repository. Every
 * switch ends in one helper that compares HEAD before and after, to tell a switch that failed from
 * one that was done but whose hook failed. Existing branches reach the changing commands as full
 * reference names or after --end-of-options, which keeps them from being read as options.
 */
#include "git/branches/branch_operations.h"

#include "core/text.h"
#include "git/branch_checks.h"
#include "git/branches/commit_lookup.h"
#include "git/merge_operations/merge_store.h"
#include "git/rebase_operations/rebase_store.h"
#include "git/remotes/push.h"
#include "git/remotes/remote_lookup.h"
#include "git/runner.h"
#include "git/validators.h"

namespace tw::git {
namespace {

std::string heads(std::string_view name) { return "refs/heads/" + std::string(name); }

Err missing_local(std::string_view name) {
  return Err(ErrKind::NotFound, "La rama local «" + std::string(name) + "» no existe.");
}

// The local branch must exist (exact name).
Status require_local(std::string_view root, std::string_view name, GitRunner& git) {
  // A failed query keeps its own error; NotFound is given only when the query worked and the name
  // was not in it.
  auto exists = local_branch_exists(root, name, git);
  if (!exists) return exists.err();
  if (!exists.value()) return missing_local(name);
  return ok_status();
}

Status as_status(const Result<std::string>& run) {
  if (!run) return run.err();
  return ok_status();
}

// A hash-shaped start point that names a commit: its full hash; none when the text is no
// hash (so it is looked up as a remote-tracking branch instead).
Result<std::optional<std::string>> commit_start_point(std::string_view root, std::string_view text, GitRunner& git) {
  if (!validate_commit_hash(text)) return std::optional<std::string>{};
  auto hash = resolve_commit_hash(root, text, git);
  if (hash) return std::optional<std::string>(std::move(hash).value());
  // A validation error from the lookup is passed on as it is; every other failure is reported as a
  // commit that does not exist.
  if (hash.error_kind() == ErrKind::Validation) return hash.err();
  return Err(ErrKind::NotFound, "El commit «" + std::string(text) + "» no existe en este repositorio.");
}

// The branch HEAD names ("refs/heads/..."), or "" when HEAD is detached or unreadable.
std::string head_reference(std::string_view root, GitRunner& git) {
  auto named = run_git(git, root, {"symbolic-ref", "-q", "HEAD"});
  return named ? trim(named.value()) : std::string();
}

// Runs a `git switch` that ends on the local branch `name`. Git runs the post-checkout hook
// after HEAD has moved and answers with the hook's failure, but the switch stays done: when
// HEAD names the branch now and did not before, the switch succeeded and the hook's text is
// its notice.
Result<SwitchOutcome> switch_to(std::string_view root, std::string_view name, GitArgs args, GitRunner& git) {
  const std::string target = heads(name);
  // Must be read before the switch, since afterwards the old position is gone. A detached HEAD
  // gives "", which never equals a "refs/heads/" name, so leaving a detached HEAD counts as a
  // move.
  const std::string before = head_reference(root, git);
  auto run = run_git(git, root, std::move(args));
  if (run) return SwitchOutcome{trim_git_output(std::move(run).value()), std::nullopt};
  // The error stands when it did not come from Git, when the branch was already current (an
  // unmoved HEAD proves nothing), or when HEAD is not on the target now. Going from main to dev
  // with a hook that exits 1, before is "refs/heads/main" and HEAD now reads "refs/heads/dev", so
  // the switch counts as done.
  if (!run.err().from_git || before == target || head_reference(root, git) != target) return run.err();
  return SwitchOutcome{run.err().original_text(), run.err().original_text()};
}

}  // namespace

// The start point is tried as a local branch, then as a commit hash, then as a remote-tracking
// branch, and the first match wins. A local branch whose name looks like a hash is therefore
// chosen over the commit. Without a start point the new branch begins at the current HEAD.
Result<SwitchOutcome> create_branch(std::string_view root, std::string_view name,
                                    const std::optional<std::string>& start_point, GitRunner& git) {
  if (auto checked = validate_branch_name(root, name, git); !checked) return checked.err();
  std::string branch(name);
  // Always --no-track: the user's branch.autoSetupMerge never gives the new branch an upstream.
  if (!start_point) return switch_to(root, branch, {"switch", "--no-track", "-c", branch}, git);

  const std::string& start = *start_point;
  if (auto checked = validate_branch_name(root, start, git); !checked) return checked.err();
  auto local = local_branch_exists(root, start, git);
  if (!local) return local.err();
  // Full reference names: a tag or a remote-tracking branch of the same name is never taken
  // for the local branch.
  if (local.value()) return switch_to(root, branch, {"switch", "--no-track", "-c", branch, heads(start)}, git);
  // A hash has no slash, so "origin/main" goes straight to the remote check. Text with neither a
  // slash nor the shape of a hash falls through to that check too, which refuses it for not being
  // remote/branch.
  if (start.find('/') == std::string::npos) {
    auto commit = commit_start_point(root, start, git);
    if (!commit) return commit.err();
    if (commit.value()) return switch_to(root, branch, {"switch", "--no-track", "-c", branch, *commit.value()}, git);
  }
  if (auto remote = validate_remote_branch(root, start, git); !remote) return remote.err();
  return switch_to(root, branch, {"switch", "--no-track", "-c", branch, "refs/remotes/" + start}, git);
}

Status rename_branch(std::string_view data_dir, std::string_view repo_path, std::string_view root,
                     std::string_view current_name, std::string_view new_name, GitRunner& git) {
  // Both names are asked about, so a pending merge that uses either the old or the new one blocks
  // the rename.
  auto merge =
      merges::pending_merge_uses_branch(data_dir, repo_path, {std::string(current_name), std::string(new_name)});
  if (!merge) return merge.err();
  if (merge.value()) return Err(ErrKind::Validation, std::string(kRenameBlocked));
  // No branch name is given here: a rebase record that is found blocks the rename whatever the two
  // names are.
  auto rebase = rebases::find_rebase_operation(data_dir, repo_path, std::nullopt);
  if (!rebase) return rebase.err();
  if (rebase.value()) return Err(ErrKind::Validation, std::string(kRenameBlocked));

  if (auto checked = validate_branch_name(root, current_name, git); !checked) return checked.err();
  if (auto checked = validate_branch_name(root, new_name, git); !checked) return checked.err();
  // An unchanged name is a success before the existence check, so it does not show that the branch
  // exists.
  if (current_name == new_name) return ok_status();
  if (auto exists = require_local(root, current_name, git); !exists) return exists.err();
  // With -m, unlike -M, Git refuses to overwrite another branch that already has the new name.
  return as_status(
      run_git(git, root, {"branch", "-m", "--end-of-options", std::string(current_name), std::string(new_name)}));
}

Result<SwitchOutcome> checkout_branch(std::string_view root, std::string_view name, GitRunner& git) {
  if (auto checked = validate_branch_name(root, name, git); !checked) return checked.err();
  if (auto exists = require_local(root, name, git); !exists) return exists.err();
  // --no-guess stops Git from creating a local branch out of a remote-tracking one with the same
  // name.
  return switch_to(root, name, {"switch", "--no-guess", "--end-of-options", std::string(name)}, git);
}

Result<SwitchOutcome> checkout_remote_branch(std::string_view root, std::string_view remote_branch, GitRunner& git) {
  auto pair = validate_remote_branch(root, remote_branch, git);
  if (!pair) return pair.err();
  const std::string& branch = pair.value().second;
  auto local = local_branch_exists(root, branch, git);
  if (!local) return local.err();
  // An existing local branch is switched to as it is, with its commits and upstream unchanged.
  // Only when there is none does "origin/feature/x" create a local "feature/x" that tracks it.
  if (local.value()) return switch_to(root, branch, {"switch", "--no-guess", "--end-of-options", branch}, git);
  return switch_to(root, branch, {"switch", "--track", "-c", branch, "refs/remotes/" + std::string(remote_branch)},
                   git);
}

Status delete_branch(std::string_view data_dir, std::string_view repo_path, std::string_view root,
                     std::string_view name, GitRunner& git) {
  auto merge = merges::pending_merge_uses_branch(data_dir, repo_path, {std::string(name)});
  if (!merge) return merge.err();
  if (merge.value()) return Err(ErrKind::Validation, std::string(kDeleteBlocked));

  if (auto checked = validate_branch_name(root, name, git); !checked) return checked.err();
  auto current = run_git(git, root, {"branch", "--show-current"});
  if (!current) return current.err();
  // On a detached HEAD Git prints nothing here, so no branch counts as the active one.
  if (trim(current.value()) == name)
    return Err(ErrKind::Validation, "Cambia a otra rama antes de eliminar la rama activa.");
  if (auto exists = require_local(root, name, git); !exists) return exists.err();
  // With -d, unlike -D, Git refuses a branch whose commits are not merged into its upstream, or
  // into HEAD when it has none; that refusal is returned as the error.
  return as_status(run_git(git, root, {"branch", "-d", "--end-of-options", std::string(name)}));
}

Result<std::string> set_branch_upstream(std::string_view root, std::string_view branch_name, std::string_view upstream,
                                        GitRunner& git) {
  if (auto checked = validate_branch_name(root, branch_name, git); !checked) return checked.err();
  // The upstream must already be present as a remote-tracking branch, so one that was never
  // fetched is refused before the configuration changes.
  if (auto remote = validate_remote_branch(root, upstream, git); !remote) return remote.err();
  if (auto exists = require_local(root, branch_name, git); !exists) return exists.err();
  return trim_git_output(run_git(git, root,
                                 {"branch", "--set-upstream-to=refs/remotes/" + std::string(upstream),
                                  "--end-of-options", std::string(branch_name)}));
}

Result<std::string> delete_remote_branch(std::string_view root, std::string_view remote_name,
                                         std::string_view branch_name, GitRunner& git) {
  if (auto checked = validate_remote_name(root, remote_name, git); !checked) return checked.err();
  if (auto checked = validate_branch_name(root, branch_name, git); !checked) return checked.err();
  if (auto known = require_remote(root, remote_name, git); !known) return known.err();
  // The branch is named in full, so a tag of the same name on the remote is not the one deleted.
  // An error while the arguments are built returns before the push is run.
  auto args = push_arguments(root, PushOrder{std::string(remote_name), {"--delete"}, {heads(branch_name)}}, git);
  if (!args) return args.err();
  return run_push(git, root, std::move(args).value(), std::nullopt, kLocalGitTimeLimit);
}

}  // namespace tw::git
