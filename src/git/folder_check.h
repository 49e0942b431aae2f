// Whether a path names a folder on disk (links followed), for the checks that a repository
// or a temporary worktree is still there.
#pragma once

#include <string_view>

namespace tw::git {

// False for a missing path, a file, an unreadable one and a path with a NUL byte.
bool is_folder(std::string_view path);

}  // namespace tw::git
