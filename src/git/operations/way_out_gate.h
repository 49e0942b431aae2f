// The one gate every way out of a pending merge or rebase (continue, skip, abort, clean-up) and
// every new start passes before it runs Git. A process of the application may have been killed
// while its Git worked: that Git may still be at work, or may have died between two of its own
// writes and left its lock files behind. Running a second Git then would read or rewrite a state
// half written, or fail halfway on a lock and leave a state of its own (a cherry-pick, a step
// marked done) that nothing explains.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git::operations {

// What the way out will have Git write.
enum class GateWrites : std::uint8_t {
  // Nothing of the work tree's: a temporary worktree goes whole, or only a record of ours.
  Nothing,
  // The index, HEAD, the "*_HEAD" files or references of the work tree at `folder`.
  WorkTree,
};

// Refuses (kind Locked) while a Git other than a reader works in `folder` or in the repository
// at `repo` on it (git_at_work_in), and, when the way out writes the work tree, while a lock
// file Git may have left stands where its run would take one (refuse_left_locks), with the
// sentence that names it. `repo` may be `folder` itself.
Status pass_way_out_gate(std::string_view repo, std::string_view folder, GateWrites writes, GitRunner& git);

}  // namespace tw::git::operations
