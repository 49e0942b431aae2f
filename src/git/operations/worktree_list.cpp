#include "git/operations/worktree_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "git/runner.h"
#include "git/status.h"
#include "git/worktrees/worktree_list.h"

namespace tw::git::operations {
namespace {

// Components split at "/" and "\" alike, empty ones dropped; a leading separator is kept as
// an empty first component, so an absolute path never equals a relative one.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  if (!path.empty() && (path.front() == '/' || path.front() == '\\')) out.emplace_back();
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/' || path[i] == '\\') {
      if (i > start) out.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::optional<std::string> resolved(const std::string& folder) {
  std::error_code error;
  std::filesystem::path out = std::filesystem::weakly_canonical(std::filesystem::path(folder), error);
  if (error) return std::nullopt;
  return out.string();
}

bool any_worktree_at(const std::vector<GitWorktree>& worktrees, std::string_view folder) {
  const auto wanted = components(folder);
  return std::any_of(worktrees.begin(), worktrees.end(),
                     [&](const GitWorktree& worktree) { return components(worktree.path) == wanted; });
}

}  // namespace

bool worktree_list_contains(std::string_view output, std::string_view folder) {
  const char separator = output.find('\0') != std::string_view::npos ? '\0' : '\n';
  return any_worktree_at(parse_worktree_list(output, separator), folder);
}

Result<bool> git_knows_worktree(std::string_view root, const std::string& folder, GitRunner& git) {
  auto listed = read_worktrees(root, git);
  if (!listed) return listed.err();
  if (any_worktree_at(listed.value(), folder)) return true;
  auto real = resolved(folder);
  return real && any_worktree_at(listed.value(), *real);
}

Result<bool> worktree_has_conflicts(std::string_view folder, GitRunner& git) {
  // The status run alone: where in the work tree it runs changes no entry's kind.
  auto status = read_working_tree_status(folder, git);
  if (!status) return status.err();
  for (const StatusEntry& entry : status.value().files)
    if (entry.kind == "conflict") return true;
  return false;
}

Result<KeptLeftovers> remove_settled_worktree(std::string_view root, const std::string& folder,
                                              const WorktreeOwner& owner, GitRunner& git) {
  auto known = git_knows_worktree(root, folder, git);
  if (!known) return known.err();
  std::optional<Err> removal;
  KeptLeftovers kept;
  if (exists(folder)) {
    auto moved = keep_worktree_leftovers(root, folder, owner, git);
    if (!moved) return moved.err();
    kept = std::move(moved).value();
  }
  if (known.value()) {
    // Git's own lock: `git worktree add` locks the worktree until it ends, and one killed on the way
    // leaves the lock, which keeps the worktree out of every removal and prune. The lock is the
    // operation's, as the worktree is; unlocking one that is not locked fails harmlessly.
    (void)run_git(git, root, {"worktree", "unlock", folder});
    if (exists(folder)) {
      auto removed = run_git(git, root, {"worktree", "remove", "--force", "--force", folder});
      if (!removed) removal = removed.err();
    }
  } else if (exists(folder)) {
    // Left by a `git worktree add` that stopped before Git recorded it: nothing of Git's is in it.
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (error) removal = Err(ErrKind::Io, "No se pudo borrar el worktree temporal: " + error.message());
  }
  auto pruned = run_git(git, root, {"worktree", "prune"});
  const auto failed = [&kept](const Err& failure) {
    return kept.notice.empty() ? failure : failure.with_message(failure.message + "\n" + kept.notice);
  };
  if (removal) return failed(*removal);
  if (!pruned) return failed(pruned.err());
  return kept;
}

}  // namespace tw::git::operations
