#include "git/repository_state.h"

#include <sys/stat.h>

#include "core/text.h"
#include "git/runner.h"

namespace tw::git {
namespace {

bool names_a_commit(std::string_view folder, const char* ref) {
  return git_succeeds(folder, {"rev-parse", "-q", "--verify", ref});
}

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool merge_in_progress(std::string_view folder) { return names_a_commit(folder, "MERGE_HEAD"); }

bool rebase_in_progress(std::string_view folder) {
  // Git places the state folders itself, so a linked worktree's own git directory is asked.
  auto paths = run_git(folder, {"rev-parse", "--git-path", "rebase-merge", "--git-path", "rebase-apply"});
  if (!paths) return false;
  for (std::string_view line : split_lines(paths.value())) {
    if (line.empty()) continue;
    std::string path = line.front() == '/' ? std::string(line) : std::string(folder) + "/" + std::string(line);
    if (is_folder(path)) return true;
  }
  return false;
}

bool cherry_pick_in_progress(std::string_view folder) { return names_a_commit(folder, "CHERRY_PICK_HEAD"); }

bool revert_in_progress(std::string_view folder) { return names_a_commit(folder, "REVERT_HEAD"); }

std::optional<std::string> merge_or_rebase_in_progress(std::string_view folder) {
  if (merge_in_progress(folder)) return "merge";
  if (rebase_in_progress(folder)) return "rebase";
  return std::nullopt;
}

std::optional<std::string> operation_in_progress(std::string_view folder) {
  if (auto operation = merge_or_rebase_in_progress(folder)) return operation;
  if (cherry_pick_in_progress(folder)) return "cherry-pick";
  if (revert_in_progress(folder)) return "revert";
  return std::nullopt;
}

}  // namespace tw::git
