#include "git/merge_operations/worktree_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "git/runner.h"
#include "git/status.h"
#include "git/validators.h"
#include "git/worktrees/worktree_list.h"

namespace tw::git::merges {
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

Result<bool> git_knows_worktree(std::string_view root, const std::string& folder) {
  auto listed = read_worktrees(root);
  if (!listed) return listed.err();
  if (any_worktree_at(listed.value(), folder)) return true;
  auto real = resolved(folder);
  return real && any_worktree_at(listed.value(), *real);
}

Result<bool> worktree_has_conflicts(std::string_view folder) {
  auto root = resolve_repository_root(folder);
  if (!root) return root.err();
  auto status = read_repository_status(root.value());
  if (!status) return status.err();
  for (const StatusEntry& entry : status.value().files)
    if (entry.kind == "conflict") return true;
  return false;
}

Status remove_temporary_worktree(std::string_view root, const std::string& folder) {
  std::optional<Err> removal;
  if (exists(folder)) {
    auto known = git_knows_worktree(root, folder);
    if (!known) return known.err();
    // A folder Git no longer lists is no worktree to remove; its record may still go.
    if (known.value()) {
      auto removed = run_git(root, {"worktree", "remove", folder});
      if (!removed) removal = removed.err();
    }
  }
  // Pruned even when the removal failed, so Git forgets worktrees whose folders are gone.
  auto pruned = run_git(root, {"worktree", "prune"});
  if (removal) return *removal;
  if (!pruned) return pruned.err();
  return ok_status();
}

}  // namespace tw::git::merges
