// `git rebase --abort` in a work tree where a Git that died may have begun a step: Git writes a
// step's new files into the work tree before it writes the index, so a Git killed between the
// two leaves files the index does not know. The abort's reset to the branch's starting commit
// refuses to overwrite them ("untracked working tree files would be overwritten by reset"),
// every time. Only where the pending check finds such a step (Git left it half applied) are
// that step's own files taken out of Git's way, and only those identical in bytes and mode to
// what the step writes (compared as they are read, whatever their length): they are moved,
// never deleted, into a folder of the repository's Git folder that the answer names
// (set_aside.h), and put back when the abort still fails. Any other file in the
// way is the user's and stays: Git's refusal is the answer, and nothing has changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/rebase_operations/rebase_records.h"
#include "git/runner.h"

namespace tw::git::rebases {

struct AbortedRebase {
  // Git's output, trimmed.
  std::string output;
  // The sentence naming the folder files were moved into; "" when none were.
  std::string notice;
  // The files moved and their folder; none when none were.
  std::optional<SetAsideFiles> set_aside;
};

// Aborts the rebase Git keeps in `folder` (the gate passed: no Git at work, no lock left). The
// mark of an abort begun (kAbortBegunMark) is left in Git's rebase folder before Git runs, so
// that a Git killed after its reset leaves a rebase only the abort is offered for.
Result<AbortedRebase> abort_git_rebase(std::string_view folder, GitRunner& git);

}  // namespace tw::git::rebases
