#include "watcher/repository_top.h"

#include <sys/stat.h>

#include <string_view>

#include "core/text.h"
#include "platform/local_files.h"

namespace tw::watcher {
namespace {

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool is_work_tree_top(const std::string& folder) {
  const std::string dot_git = folder + "/.git";
  if (is_folder(dot_git))
    return is_file(dot_git + "/HEAD") && is_folder(dot_git + "/objects") && is_folder(dot_git + "/refs");
  if (!is_file(dot_git)) return false;
  // A linked worktree or a submodule: one line naming the repository folder, absolute or
  // relative to the work tree.
  auto text = platform::read_whole_file(dot_git);
  constexpr std::string_view kPrefix = "gitdir: ";
  if (!text || text.value().size() > 4096 || !text.value().starts_with(kPrefix)) return false;
  std::string target = trim(std::string_view(text.value()).substr(kPrefix.size()));
  if (target.empty()) return false;
  if (target.front() != '/') target = folder + "/" + target;
  return is_file(target + "/HEAD");
}

}  // namespace tw::watcher
