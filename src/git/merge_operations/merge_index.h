// What a merge needs of the index before a continue commits it: an index that really holds the
// merge's result. (No lock file left in its way before Git starts, which the command's gate
// sees to: a merge that cannot write the index leaves MERGE_HEAD behind with an index that never
// held the merge.)
#pragma once

#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git::merges {

// Refuses, kind Validation, a continue in `folder` (MERGE_HEAD present, no unmerged entries left)
// whose index still equals HEAD's tree although merging MERGE_HEAD changes it, unless conflicts
// were resolved there (Git then keeps what they were, its resolve-undo record).
Status require_merge_in_index(std::string_view folder, GitRunner& git);

}  // namespace tw::git::merges
