// The working-tree file of a conflicted path, reached only through folders inside the
// repository and never through a symbolic link. The folder is checked once and the file is
// then opened relative to that open folder, so a link swapped in afterwards is not followed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

// The checked full path (root joined with the relative path, not canonicalised).
Result<std::string> resolve_conflict_path(std::string_view root, std::string_view path, GitRunner& git);

// The whole file's bytes unchanged; none when it does not exist. Fails when it is not a
// regular file, cannot be read or fails the path checks.
Result<std::optional<std::string>> read_conflict_bytes(std::string_view root, std::string_view path, GitRunner& git);

// Creates or truncates the file and writes the bytes unchanged, flushed to disk.
Status write_conflict_file(std::string_view root, std::string_view path, std::string_view content, GitRunner& git);

}  // namespace tw::git
