// What a merge needs of the index: no lock file left in its way before Git starts (a merge that
// cannot write the index leaves MERGE_HEAD behind with an index that never held the merge), and,
// before a continue commits it, an index that really holds the merge's result.
#pragma once

#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git::merges {

// Refuses, kind Locked, while the worktree at `folder` has an index.lock or a HEAD.lock.
Status refuse_locked_merge(std::string_view folder, GitRunner& git);

// Refuses, kind Validation, a continue in `folder` (MERGE_HEAD present, no unmerged entries left)
// whose index still equals HEAD's tree although merging MERGE_HEAD changes it, unless conflicts
// were resolved there (Git then keeps what they were, its resolve-undo record).
Status require_merge_in_index(std::string_view folder, GitRunner& git);

}  // namespace tw::git::merges
