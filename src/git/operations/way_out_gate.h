// The gate every command that writes a repository passes before its Git writes, run by the
// dispatcher from the command's row (command/command.h, `WriteGate`). A process of the
// application may have been killed while its Git worked, and a user may run Git in a terminal:
// that Git may still be at work, or may have died between two of its own writes and left its
// lock files behind. Running a second Git then would read or rewrite a state half written, or
// fail halfway on a lock and leave a state of its own (a stash made and not reported, a
// cherry-pick staged, a step marked done) that nothing explains. A refusal changes nothing.
#pragma once

#include <optional>
#include <string_view>

#include "command/command.h"
#include "core/result.h"
#include "git/runner.h"
#include "git/served_command.h"

namespace tw::git::operations {

// Why the gate stays shut for `writes` in `folder` (kind Locked, with the sentence that names
// what is in the way): a Git other than a reader, and other than one this application runs
// itself, works in `folder` or in the repository at `repo` on it (refuse_while_git_works); or a lock file
// a dead Git left, which nobody holds, stands where those writes take one (refuse_left_locks).
// `repo` may be `folder` itself. None for Writes::Nothing.
std::optional<GateRefusal> write_gate_refusal(std::string_view repo, std::string_view folder, Writes writes,
                                              GitRunner& git);

}  // namespace tw::git::operations
