// The folder of a worktree as the worktree commands receive it: the checks of a location,
// the comparison of two worktree folders, and the lookups of a registered worktree and of a
// place where a new one may go.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"
#include "git/worktrees/worktree_list.h"

namespace tw::git {

// The trimmed path when it is absolute and has no ".." component; the form every later
// step and Git argument uses.
Result<std::string> check_worktree_path(std::string_view path);

// Whether two paths name one folder: each is resolved through the file system as far as it
// exists, then the texts are compared exactly (folder names are case-sensitive here).
bool same_worktree_path(std::string_view left, std::string_view right);

// The registered worktree at `path`.
Result<GitWorktree> find_registered_worktree(std::string_view root, std::string_view path, GitRunner& git);

// `path` checked as the folder of a new worktree: no worktree registered there, and either
// missing with an existing parent folder or an existing empty folder that is not a link.
Result<std::string> validate_new_worktree_location(std::string_view root, std::string_view path, GitRunner& git);

}  // namespace tw::git
