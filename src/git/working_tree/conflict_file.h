// The working-tree file of a conflicted path, reached only through folders inside the
// repository and never through a symbolic link. The folder is checked once and the file is
// then opened relative to that open folder, so a link swapped in afterwards is not followed.
#pragma once

#include <string>
#include <string_view>

#include "lib/result.h"

namespace tw::git {

// The checked full path (root joined with the relative path, not canonicalised).
Result<std::string> resolve_conflict_path(std::string_view root, std::string_view path);

// The whole file as text; fails when it is missing, not a regular file or not UTF-8.
Result<std::string> read_conflict_file(std::string_view root, std::string_view path);

// Creates or truncates the file and writes the bytes unchanged, flushed to disk.
Status write_conflict_file(std::string_view root, std::string_view path, std::string_view content);

}  // namespace tw::git
