#include "git/worktrees/unfinished_worktree.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "core/text.h"
#include "git/worktrees/worktree_paths.h"

namespace tw::git {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> read_small_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(std::istreambuf_iterator<char>(in), {});
  return text;
}

// Git's folder of records for the linked worktree at `folder`: the entry of
// "{common dir}/worktrees" whose "gitdir" file names "{folder}/.git".
std::optional<fs::path> records_of(std::string_view root, const std::string& folder, GitRunner& git) {
  auto common = trim_git_output(run_git(git, root, {"rev-parse", "--path-format=absolute", "--git-common-dir"}));
  if (!common) return std::nullopt;
  std::error_code error;
  for (fs::directory_iterator it(fs::path(common.value()) / "worktrees", error);
       !error && it != fs::directory_iterator(); it.increment(error)) {
    auto gitdir = read_small_file(it->path() / "gitdir");
    if (!gitdir) continue;
    const fs::path named(trim(*gitdir));
    if (named.filename() == ".git" && same_worktree_path(named.parent_path().string(), folder)) return it->path();
  }
  return std::nullopt;
}

}  // namespace

bool is_unfinished_addition(std::string_view root, const GitWorktree& worktree, GitRunner& git) {
  if (worktree.is_main || !worktree.locked || worktree.lock_reason != kAddingLockReason) return false;
  auto records = records_of(root, worktree.path, git);
  if (!records) return false;
  auto lock = read_small_file(*records / "locked");
  if (!lock || trim(*lock) != kAddingLockReason) return false;
  struct stat info {};
  return ::lstat((*records / "index").c_str(), &info) != 0 && errno == ENOENT;
}

}  // namespace tw::git
