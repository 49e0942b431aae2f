/*
 * Answers questions about a repository's folders by looking at the disk alone. git_state_exists()
 * asks git_dir_of() where the git folder is and then tests for the entry there; a failed lookup
 * becomes false or none.
 */
#include "git/folder_check.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/text.h"
#include "platform/local_files.h"

namespace tw::git {

bool is_folder(std::string_view path) {
  // stat() reads a path up to its first NUL, so "/repo", a NUL and "x" would be tested as "/repo".
  if (path.find('\0') != std::string_view::npos) return false;
  const std::string text(path);
  struct stat info {};
  return ::stat(text.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::string> git_dir_of(std::string_view folder) {
  std::string git_dir = std::string(folder) + "/.git";
  std::error_code failed;
  if (std::filesystem::is_directory(git_dir, failed)) return git_dir;
  if (!std::filesystem::is_regular_file(git_dir, failed)) return std::nullopt;
  auto text = platform::read_whole_file(git_dir, platform::kAnyRegularFile);
  if (!text || text.value().rfind("gitdir: ", 0) != 0) return std::nullopt;
  // Drops the 8 characters of "gitdir: " and the line's end; a relative name is then joined to
  // `folder`.
  const std::string named(trim_view(std::string_view(text.value()).substr(8)));
  if (named.empty()) return std::nullopt;
  return named.front() == '/' ? named : std::string(folder) + "/" + named;
}

bool git_state_exists(std::string_view folder, std::string_view name) {
  const auto git_dir = git_dir_of(folder);
  std::error_code failed;
  return git_dir && std::filesystem::exists(*git_dir + "/" + std::string(name), failed);
}

}  // namespace tw::git
