// What the user left in an operation's temporary worktree before the worktree goes. The conflict
// editor works there and so may the user (the worktree manager opens it): what lies there that Git
// cannot be shown to have written is moved out first, never deleted, into the repository's
// set-aside folder (set_aside.h), and the answer names it.
//
// Git wrote, and the removal may take: a file as HEAD has it, and, while Git stops on a step's
// conflicts (the index holds them, so the merge of that step is the last one Git made there),
// a file as that merge left it (AUTO_MERGE, its conflict markers included). AUTO_MERGE is read
// at no other stop: Git leaves it behind after the step it was written for. Everything else is
// kept: an untracked file of the user's whatever it holds (a later step's exact content
// included: no step has written it there), an ignored one, a folder Git does not track, a file
// edited or resolved since Git wrote it, a link made by hand. When Git cannot tell what it wrote
// (no work tree of its own at the folder, HEAD or the index unreadable), everything there but its
// ".git" is kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/operations/set_aside.h"
#include "git/runner.h"

namespace tw::git::operations {

// The operation a temporary worktree serves: its word in the user's sentences ("rebase",
// "merge") and its identifier, which names its set-aside folder.
struct WorktreeOwner {
  std::string word;
  std::string operation_id;
};

// What was kept: the sentence naming the folder and what it holds ("" when nothing was moved),
// and the folder with its files (none when nothing was moved).
struct KeptLeftovers {
  std::string notice;
  std::optional<SetAsideFiles> set_aside;
};

// Moves what the user has in the temporary worktree `worktree` of `owner` into the set-aside
// folder of the repository at `repo_path` named after the operation: the same folder again when
// a way out killed on the way is taken again, so that the notice names what the first one moved
// too; a folder of its own, named by the time, when the user wrote there again what the first
// one moved (the notice names both). Nothing is moved when the repository or the worktree is
// gone. What is moved stays there whatever fails after (the answer then says where it is). When
// an entry cannot be moved, everything moved goes back and the refusal (kind io) says so;
// `all_back` (when given) tells whether everything did.
Result<KeptLeftovers> keep_worktree_leftovers(std::string_view repo_path, std::string_view worktree,
                                              const WorktreeOwner& owner, GitRunner& git, bool* all_back = nullptr);

}  // namespace tw::git::operations
