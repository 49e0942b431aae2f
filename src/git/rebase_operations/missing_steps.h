// Rebase steps in neither of Git's lists. Before it runs a step, Git writes its todo list
// without that step, then adds the step to its done list; a Git killed between the two writes
// leaves the step nowhere, and `git rebase --continue` would end the rebase without it. The
// list Git accepted at the start (its copy "git-rebase-todo.backup", or, without one, the
// commits between "onto" and the branch's tip before the rebase) says which steps there are.
#pragma once

#include <string_view>

#include "core/result.h"
#include "git/rebase_operations/unapplied_step.h"
#include "git/runner.h"

namespace tw::git::rebases {

// For the rebase Git keeps in `folder`: finds the steps of the starting list that neither the
// done list nor the todo list names. When they come, in the starting list's order, after every
// step done and before every step to do, and the index and the work tree are still HEAD's, they
// are put back at the front of the todo list as the starting list wrote them (PutBack), with the
// marks of the previous stop that Git would have cleared. Otherwise (out of order, the index or
// the work tree changed, or no copy of the starting list to take them from) nothing is moved,
// and only an abort gets the user out without losing a commit (Interrupted). None when every
// step is accounted for, or the rebase keeps no lists of its sequencer.
Result<StepCheck> restore_missing_steps(std::string_view folder, GitRunner& git);

}  // namespace tw::git::rebases
