// A rebase that Git finished but did not clean up: killed after it moved the rewritten branch
// (while its post-rewrite hook ran, for instance), Git leaves its "rebase-merge" folder, so the
// rebase still looks in progress. Continuing it fails (the branch is no longer where Git's
// state expects it) and aborting it would undo the finished rewrite; the only thing left to do
// is to remove Git's state.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git::rebases {

// Whether the rebase Git keeps in `folder` is finished but for its clean-up: no step left in
// its todo list, and the branch it rewrites moved from the commit it had at the start to the
// commit HEAD is at. Any failure to read reads as "no".
bool rebase_left_finished(std::string_view folder, GitRunner& git);

// Ends such a rebase as Git ends it: HEAD, left detached on the branch's commit by a Git that
// died before it put HEAD back, goes back onto the branch; then Git's leftover state is removed
// (`git rebase --quit`, which leaves the branch, HEAD, the index and the work tree as they are).
Status quit_finished_rebase(std::string_view folder, GitRunner& git);

// The sentence that tells the user the rebase of `branch` had finished and only its clean-up
// was done.
std::string finished_rebase_text(std::string_view branch);

// The branch a rebase in `folder` rewrites, as Git recorded it ("" when it cannot be read).
std::string rebased_branch_in(std::string_view folder, GitRunner& git);

}  // namespace tw::git::rebases
