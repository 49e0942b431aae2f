// A linked worktree whose `git worktree add` never finished, as a process killed while it ran
// leaves it: Git locks a new worktree with the reason "initializing" while making it and drops
// that lock when its checkout is done; the checkout writes the worktree's index last. Such a
// worktree holds nothing but the part of the checkout Git got to, so it may be removed although
// it is locked. A lock with any other reason, or on a worktree that has its index, was set by
// someone and is respected.
#pragma once

#include <string_view>

#include "git/runner.h"
#include "git/worktrees/worktree_list.h"

namespace tw::git {

// Git's lock reason on a worktree it is still making.
inline constexpr std::string_view kAddingLockReason = "initializing";

// Whether `worktree`, one of the repository at `root`, is locked by a `git worktree add` that
// never finished: its lock reads "initializing" and Git's records of it have no index.
bool is_unfinished_addition(std::string_view root, const GitWorktree& worktree, GitRunner& git);

}  // namespace tw::git
