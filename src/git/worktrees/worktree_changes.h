// The commands that add a worktree on a branch or at a commit and switch the branch of one.
// Every check runs before the one Git command that changes anything; removal lives in
// worktree_removal.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

// A new worktree at `path` on the existing local `branch`, or on a new branch made from
// `start_point` ("HEAD" when none). Git's trimmed output.
Result<std::string> create_worktree(std::string_view root, std::string_view path, std::string_view branch,
                                    const std::optional<std::string>& start_point, bool create_branch, GitRunner& git);

// A new worktree at `path` with a detached HEAD at `commit_hash`.
Result<std::string> create_detached_worktree(std::string_view root, std::string_view path, std::string_view commit_hash,
                                             GitRunner& git);

// Checks out the local `branch` in the registered worktree at `path`.
Result<std::string> switch_worktree_branch(std::string_view root, std::string_view path, std::string_view branch,
                                           GitRunner& git);

}  // namespace tw::git
