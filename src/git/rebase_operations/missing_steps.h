// Rebase steps in neither of Git's lists. Before it runs a step, Git writes its todo list
// without that step, then adds the step to its done list; a Git killed between the two writes
// leaves the step nowhere, and `git rebase --continue` would end the rebase without it. Git's
// count of the steps it runs ("end") tells such a loss from a step the plan dropped, and its
// copy of the list from the start ("git-rebase-todo.backup") says which step was lost when the
// plan is that list as written.
#pragma once

#include <string_view>

#include "core/result.h"
#include "git/rebase_operations/unapplied_step.h"
#include "git/runner.h"

namespace tw::git::rebases {

// For the rebase Git keeps in `folder`: when the done and todo lists hold one step fewer than
// Git counted, and its copy of the starting list, less one step right after the steps done, is
// exactly the two lists (a rebase whose plan was not edited), and the index and the work tree
// are still HEAD's, that step is put back at the front of the todo list (PutBack), with the marks
// of the previous stop that Git would have cleared. Any other loss cannot be put back where Git
// would have run it, and only an abort gets the user out without losing a commit (Interrupted).
// None when no step is lost, or the rebase keeps no lists of its sequencer.
Result<StepCheck> restore_missing_steps(std::string_view folder, GitRunner& git);

}  // namespace tw::git::rebases
