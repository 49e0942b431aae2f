// The message of a squash or fixup chain that Git builds step by step in its rebase folder:
// "message-squash" (a header line counting the messages, then each message of the chain under a
// comment line of its own, a fixup's commented out), "message-fixup" (the first message, while
// the chain holds only fixups) and "current-fixups" (one "<command> <full hash>" line for each
// squash or fixup step counted so far). Git counts a step into them before it applies it and
// does not take it out when the step then goes back to the front of the todo list (refused over
// a file of the user's, or put back after Git died before applying it): the next run of the step
// counts it again, and the commit ends with that message twice.
#pragma once

#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git::rebases {

// For the rebase Git keeps in `folder`: when the first step of the todo list is a squash or a
// fixup that the chain's files already count, without Git having applied it, it is taken out of
// them, so that they read as before the step. Only a step found whole at the end of the chain's
// message is taken out; anything else is left as Git wrote it. True when something was taken
// out.
Result<bool> uncount_unapplied_chain_step(std::string_view folder, GitRunner& git);

}  // namespace tw::git::rebases
