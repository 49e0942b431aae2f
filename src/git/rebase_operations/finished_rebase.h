// A rebase that Git finished but did not clean up. Git ends a rebase by moving the rewritten
// branch, putting HEAD back onto it, then removing its "rebase-merge" folder file by file:
// killed after the branch moved (while its post-rewrite hook ran, or part way through the
// removal, which leaves any of the folder's files, or none of them in the folder itself), Git
// leaves the rebase looking in progress. Continuing it fails (the branch is no longer where Git's
// state expects it, or the state is half gone) and aborting it would undo the finished rewrite;
// the only thing left to do is to remove what Git left.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/rebase_operations/rebase_records.h"
#include "git/runner.h"

namespace tw::git::rebases {

// Whether the rebase Git keeps in `folder` is finished but for its clean-up: no step left in its
// todo list (when the list is still there), and the branch it rewrites moved from the commit it
// had at the start to the commit HEAD is at. The branch and its start are read from Git's state
// files while they are there, else from the application's `record` of the rebase, else (the
// branch HEAD is on, and its log's last entry) from what Git wrote when it ended the rebase. Any
// failure to read reads as "no".
bool rebase_left_finished(std::string_view folder, GitRunner& git, const RebaseOperation* record = nullptr);

// Whether the rebase Git keeps in `folder` was aborted by Git but for the removal of its state
// folder (killed part way through it): HEAD is back on the branch, at the commit the rebase
// started from, and Git's state cannot be continued. Such a rebase is ended by removing what
// Git left (quit_finished_rebase, which then moves nothing).
bool rebase_left_aborted(std::string_view folder, GitRunner& git, const RebaseOperation* record = nullptr);

// Ends such a rebase as Git ends it: HEAD, left detached on the branch's commit by a Git that
// died before it put HEAD back, goes back onto the branch; then Git's leftover state is removed
// (`git rebase --quit`, which leaves the branch, HEAD, the index and the work tree as they are,
// and the stop's REBASE_HEAD).
Status quit_finished_rebase(std::string_view folder, GitRunner& git, const RebaseOperation* record = nullptr);

// The sentence that tells the user the rebase of `branch` had finished and only its clean-up
// was done.
std::string finished_rebase_text(std::string_view branch);

// The sentence that tells the user the abort of the rebase of `branch` had been done and only its
// clean-up was left.
std::string aborted_rebase_text(std::string_view branch);

// The branch a rebase in `folder` rewrites, as Git recorded it, or for a rebase Git left
// finished, the branch it ended on ("" when it cannot be read).
std::string rebased_branch_in(std::string_view folder, GitRunner& git);

}  // namespace tw::git::rebases
