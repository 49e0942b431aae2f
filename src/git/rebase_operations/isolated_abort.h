// The abort of an isolated rebase takes its temporary worktree away whole, and the conflict
// editor works there, and so may the user. What lies there that Git cannot be shown to have
// written is moved out first, never deleted, into the repository's set-aside folder
// (set_aside.h), and the answer names it, as the abort in place names the files it moves out
// of Git's way.
//
// Git wrote, and the removal may take: a file as HEAD has it, and, while Git stops on a step's
// conflicts (the index holds them, so the merge of that step is the last one Git made there),
// a file as that merge left it (AUTO_MERGE, its conflict markers included). AUTO_MERGE is read
// at no other stop: Git leaves it behind after the step it was written for. Everything else is
// kept: an untracked file of the user's whatever it holds (a later step's exact content
// included: no step has written it there), a folder Git does not track, a file edited or
// resolved since Git wrote it, a link made by hand. When Git cannot tell what it wrote (no work
// tree of its own at the folder, HEAD or the index unreadable), everything there but its ".git"
// is kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/rebase_operations/rebase_records.h"
#include "git/runner.h"

namespace tw::git::rebases {

// Moves what the user has in the temporary worktree `worktree` of the rebase `operation_id` into
// the set-aside folder of the repository at `repo_path` named after the operation: the same
// folder again when an abort killed on the way is taken again, so that the notice names what
// the first one moved too; a folder of its own, named by the time, when the user wrote there
// again what the first one moved (the notice names both). First, where Git keeps the rebase
// (`rebase_running`), the mark of an abort begun (kAbortBegunMark) is left, so that a process
// killed while files are moved leaves a rebase only the abort is offered for. The answer is the
// sentence naming the folder and what it holds, "" when nothing was moved (nothing is when the
// repository or the worktree is gone). What is moved stays there whatever fails after (the
// answer then says where it is). When an entry cannot be moved, everything moved goes back
// (and the mark, when it was not there before) and the refusal (kind io) says so. `moved` is
// given the folder and what it holds once everything went there.
Result<std::string> keep_worktree_files(std::string_view repo_path, std::string_view worktree,
                                        std::string_view operation_id, bool rebase_running,
                                        std::optional<SetAsideFiles>& moved, GitRunner& git);

}  // namespace tw::git::rebases
