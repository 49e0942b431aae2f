// `git rebase --abort` in a work tree where a Git that died may have begun a step: Git writes a
// step's new files into the work tree before it writes the index, so a Git killed between the
// two leaves files the index does not know. The abort's reset to the branch's starting commit
// refuses to overwrite them ("untracked working tree files would be overwritten by reset"),
// every time. Such a file that holds exactly what one of the rebase's own commits gives it was
// written by Git; it is removed and the abort runs again. Any other file is the user's and stays:
// Git's refusal is the answer.
#pragma once

#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git::rebases {

// Aborts the rebase Git keeps in `folder` (the gate passed: no Git at work, no lock left). Git's
// output, trimmed.
Result<std::string> abort_git_rebase(std::string_view folder, GitRunner& git);

}  // namespace tw::git::rebases
