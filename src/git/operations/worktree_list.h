// What Git knows of the linked worktrees of a repository, as the merge coordinator asks it:
// whether a folder is one of them, whether a worktree holds conflicts, and the removal of an
// operation's temporary worktree.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "git/operations/worktree_leftovers.h"
#include "git/runner.h"

namespace tw::git::operations {

// True when one line of `git worktree list --porcelain` output (lines end at a line feed, a
// carriage return before it dropped, or at a NUL for the -z form) is "worktree " followed by
// a path equal to `folder`. Paths are compared component by component, "/" and "\" both
// separating components and empty components ignored.
bool worktree_list_contains(std::string_view output, std::string_view folder);

// Whether Git, asked in `root`, lists `folder` (as written or with its links resolved) as one
// of the repository's worktrees.
Result<bool> git_knows_worktree(std::string_view root, const std::string& folder, GitRunner& git);

// Whether any file of the working tree at `folder` is still in conflict.
Result<bool> worktree_has_conflicts(std::string_view folder, GitRunner& git);

// Removes an operation's own worktree once nothing of the branch's work depends on it (the
// merge commit or the rewritten branch is in the branch, or the user gave the operation up):
// a lock left by a `git worktree add` that never ended is lifted, what Git cannot be shown to
// have written there is moved into the operation's set-aside folder first
// (keep_worktree_leftovers: the user's files, edits and notes, a resolution), and the worktree
// then goes whole, with what Git left (a folder Git no longer lists too: one a `git worktree
// add` that stopped before Git recorded it left). Git's worktree list is always pruned. The
// answer names what was kept, also when the removal failed after it was moved (in the failure's
// message). Callers check first that `folder` is the operation's own.
Result<KeptLeftovers> remove_settled_worktree(std::string_view root, const std::string& folder,
                                              const WorktreeOwner& owner, GitRunner& git);

}  // namespace tw::git::operations
