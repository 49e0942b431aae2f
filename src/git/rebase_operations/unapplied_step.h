// A rebase step that Git marked done but never applied. Git moves each step from its todo
// list to its done list before it runs it; a Git that ends between the two (killed, or dead of
// a failed write) leaves a step that `git rebase --continue` would pass over, dropping that
// commit from the rewritten branch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git::rebases {

enum class UnappliedStep : std::uint8_t {
  None,         // the last step Git marked done was run (or stopped at), or there is none
  PutBack,      // it was never run, and is first in the todo list again
  Interrupted,  // Git began it and left the index or the work tree half changed
  Unreworded,   // a reword whose commit Git made but whose message it never changed
};

struct StepCheck {
  UnappliedStep found = UnappliedStep::None;
  std::string text;  // the Spanish sentence for the user, "" for None
};

// For the rebase Git keeps in `folder` (the workspace or a temporary worktree), stopped
// without conflicts: looks at the last step of the done list (a pick, reword, edit, squash or
// fixup). When it shows no sign that Git ran it (no stop on it, not in the rewritten lists,
// its change not in HEAD) and the index and the work tree are still HEAD's at the paths it
// changes, it is moved back to the front of the todo list, so that the next continue applies it,
// and the marks of the previous stop that Git would have cleared next are cleared; what differs
// elsewhere is work of the user's, which Git's step never writes. When the index or the work
// tree differ from HEAD at those paths, Git had begun the step: nothing is moved, and only an
// abort gets the user out safely (a continue would pass over the step or commit half of it). A reword whose commit
// is in HEAD with the original message still is one Git was killed in before it asked for the
// new message: reword_left_step gives it. Then the steps Git took off its todo list without
// adding them to its done list are looked for (restore_missing_steps): put back too, or, when
// they cannot be, the check answers as for a step left half done, so that no continue ends the
// rebase without one of its commits. Last, a squash or fixup first in the todo list whose
// message the chain already counts is taken out of the chain's message
// (uncount_unapplied_chain_step). An abort the application began and Git never finished
// (kAbortBegunMark), and a first checkout Git never finished (first_checkout_unfinished), are
// answered as such a step, before anything is looked at or moved.
Result<StepCheck> restore_unapplied_step(std::string_view folder, GitRunner& git);

// Whether Git left the rebase in `folder` before the end of its first checkout. Before it runs
// any step Git checks out the commit the first step goes onto (the base, or the last of the
// leading picks it found it need not redo, which it writes to the done list), writing the index
// and the work tree first, then HEAD: a Git that died before HEAD leaves it where the rebase
// began, often with the base's files staged over it. A continue there refuses (no author script,
// staged changes) and writes Git's step count, or, with nothing staged, picks the steps onto the
// branch's own tip; a skip does the latter. Only the abort is left. Read from Git's files: no
// step begun (no "msgnum"), HEAD still at "orig-head" and not at the commit Git checks out first.
bool first_checkout_unfinished(std::string_view folder, GitRunner& git);

// A step Git began and left half applied (Interrupted above): its commit, whole, and how the
// user reads it.
struct HalfAppliedStep {
  std::string commit;
  std::string label;
};

// The step the pending check finds Git left half applied in `folder`, the last of its done
// list; none when there is no such step. Reads only: nothing is moved or written.
std::optional<HalfAppliedStep> half_applied_step(std::string_view folder, GitRunner& git);

// Gives HEAD, the commit of an Unreworded step, its new message as Git would have: `git commit
// --amend` with the interactive rebase's message editor (`editor`, which answers by Git's done
// list), the message only (`--only`): what the user staged since stays staged. Git's message on
// failure.
Status reword_left_step(std::string_view folder, const EnvPairs& editor, GitRunner& git);

}  // namespace tw::git::rebases
