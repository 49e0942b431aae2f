// Work staged where a rebase's continue would not take it as the step Git stopped on. `git rebase
// --continue` commits whatever the index holds beyond HEAD before it takes the next step: under
// the message and author of the step it stopped on, or, at an "edit" stop, into HEAD's commit.
// While Git waits on that step, that is the user's resolution. Once the step has its commit (Git
// killed after making it, before it cleared its stop), the staged work is the user's own, done
// after the crash, and the continue would make a second commit of the step with it; where Git
// no longer keeps the step's message or author (killed part way through clearing the stop, or
// stopped on a "break" or an "exec"), or the commit an "edit" stop amends is no longer HEAD, Git
// refuses in its own words. So it is after a skip the application began on the same stop
// (kSkipBegunMark), which Git may have reset before it was killed: the staged work would be
// committed as the step the user chose to skip. Each time the continue is refused before Git
// runs.
#pragma once

#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git::rebases {

// For the rebase Git keeps in `folder` with its sequencer: when the index differs from HEAD and
// Git's continue would not take it as the step it stopped on, a refusal (kind WouldOverwrite) that
// names the staged files and the way out that keeps them: a stash, the continue (the skip again
// after a skip cut short), then the stash applied. Nothing is changed either way. Ok otherwise
// (nothing staged; a stop whose step has no commit yet; an "edit" stop whose commit is still
// HEAD; the apply backend's rebase).
Status refuse_staged_work_without_step(std::string_view folder, GitRunner& git);

}  // namespace tw::git::rebases
