#include "git/folder_check.h"

#include <sys/stat.h>

#include <string>

namespace tw::git {

bool is_folder(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return false;
  const std::string text(path);
  struct stat info {};
  return ::stat(text.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace tw::git
