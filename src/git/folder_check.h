// Whether a path names a folder on disk (links followed), for the checks that a repository
// or a temporary worktree is still there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw::git {

// False for a missing path, a file, an unreadable one and a path with a NUL byte.
bool is_folder(std::string_view path);

// The git folder of the worktree whose top is `folder`, found without running Git: ".git" is
// that folder, or a file naming it ("gitdir: ..."), as in a linked worktree. None when
// `folder` has neither.
std::optional<std::string> git_dir_of(std::string_view folder);

// Whether the entry `name` ("MERGE_HEAD", "rebase-merge") exists in the git folder of the
// worktree whose top is `folder`, found without running Git: a cheap first look before
// anything dearer is asked.
bool git_state_exists(std::string_view folder, std::string_view name);

}  // namespace tw::git
