// What Git knows of the linked worktrees of a repository, as the merge coordinator asks it:
// whether a folder is one of them, whether a worktree holds conflicts, and the removal of an operation's temporary
// worktree.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace tw::git::merges {

// True when one line of `git worktree list --porcelain` output (lines end at a line feed, a
// carriage return before it dropped, or at a NUL for the -z form) is "worktree " followed by
// a path equal to `folder`. Paths are compared component by component, "/" and "\" both
// separating components and empty components ignored.
bool worktree_list_contains(std::string_view output, std::string_view folder);

// Whether Git, asked in `root`, lists `folder` (as written or with its links resolved) as one
// of the repository's worktrees.
Result<bool> git_knows_worktree(std::string_view root, const std::string& folder);

// Whether any file of the working tree at `folder` is still in conflict.
Result<bool> worktree_has_conflicts(std::string_view folder);

// Removes `folder` with `git worktree remove` (never forced, so Git keeps work it would lose)
// when it still exists and Git still lists it, then always runs `git worktree prune`, so Git
// forgets worktrees whose folders are gone and the branch they held is free again. The first
// Git failure is the answer.
Status remove_temporary_worktree(std::string_view root, const std::string& folder);

}  // namespace tw::git::merges
