// Whether a Git other than a reader still works where a merge or a rebase runs: in its work
// tree (the workspace or a temporary worktree) or in that work tree's git folder. A Git the
// application started and left running when it was killed goes on rewriting there; checking,
// continuing, skipping, aborting or cleaning up meanwhile would read its state half written or
// start a second Git on the same state. Found by the scan of live Git processes.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git::operations {

// The refusal while such a Git works (kind Locked).
inline constexpr const char* kGitStillWorking =
    "Git todavía está trabajando en este repositorio. Espera a que termine y vuelve a intentarlo.";

// The sentence of a pending merge or rebase (`operation`: "merge" or "rebase") answered as
// waiting for such a Git.
std::string still_working_on(std::string_view operation);

// Refuses (kind Locked, the sentence above followed by the process waited on: its number, its
// user and its command as far as they can be read) while a live Git process that does more than
// read works in `folder` or its git folder. A folder that does not exist has none.
Status refuse_while_git_works(std::string_view folder, GitRunner& git);

// The same while such a Git works in `folder`, or in the repository at `repo` (its folder or its
// git folder) on `folder`, named in its arguments: the `git worktree add` that creates a
// temporary worktree, or the `git worktree remove` that removes it, runs in the repository, not
// in the worktree. `repo` may be `folder` itself.
Status refuse_while_git_works(std::string_view repo, std::string_view folder, GitRunner& git);

}  // namespace tw::git::operations
