/*
 * Looks a program up by testing each absolute PATH folder in turn, the first match winning; the
 * Git search then tries two fixed locations and finally answers the bare name, so it always
 * returns something to run.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/git_lookup.h"

namespace tw::platform {
namespace {

constexpr const char* kGitFallbacks[] = {"/usr/bin/git", "/usr/local/bin/git"};

}  // namespace

bool is_executable_file(const std::string& candidate) {
  struct stat info {};
  if (::stat(candidate.c_str(), &info) != 0) return false;
  return S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0;
}

std::optional<std::string> find_executable_in(std::string_view path_value, std::string_view name) {
  // A name with a slash would be a path of its own and could lead out of the listed folder.
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  std::size_t start = 0;
  // With /a:/b the pieces are cut at 0 to 2 and 3 to 5; start then becomes 6, past the size 5, and
  // the loop ends.
  while (start <= path_value.size()) {
    std::size_t end = path_value.find(':', start);
    if (end == std::string_view::npos) end = path_value.size();
    std::string_view folder = path_value.substr(start, end - start);
    if (!folder.empty() && folder.front() == '/') {
      std::string candidate(folder);
      if (candidate.back() != '/') candidate += '/';
      candidate += name;
      if (is_executable_file(candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> find_executable_on_path(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  return find_executable_in(path, name);
}

std::string find_git_executable() {
  if (auto found = find_executable_on_path("git")) return *found;
  for (const char* candidate : kGitFallbacks)
    if (is_executable_file(candidate)) return candidate;
  return "git";
}

}  // namespace tw::platform
