#include "watcher/repository_top.h"

#include <sys/stat.h>

#include "git/folder_check.h"

namespace tw::watcher {
namespace {

bool is_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool is_work_tree_top(const std::string& folder) {
  auto git_dir = git::git_dir_of(folder);
  if (!git_dir || !is_file(*git_dir + "/HEAD")) return false;
  // A repository's own ".git" folder holds its objects and references; a linked worktree's or
  // a submodule's folder, named by a ".git" file, shares them through the repository's.
  return *git_dir != folder + "/.git" || (git::is_folder(*git_dir + "/objects") && git::is_folder(*git_dir + "/refs"));
}

}  // namespace tw::watcher
