// The abort of an isolated rebase takes its temporary worktree away whole, and the conflict
// editor works there, and so may the user: what lies there that Git cannot be shown to have
// written is moved out first (worktree_leftovers.h), as the abort in place keeps what the user
// did during the stop.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/rebase_operations/rebase_records.h"
#include "git/runner.h"

namespace tw::git::rebases {

// Moves what the user has in the temporary worktree `worktree` of the rebase `operation_id` into
// the set-aside folder of the repository at `repo_path` named after the operation
// (keep_worktree_leftovers). First, where Git keeps the rebase (`rebase_running`), the mark of an
// abort begun (kAbortBegunMark) is left, so that a process killed while files are moved leaves a
// rebase only the abort is offered for. The answer is the sentence naming the folder and what it
// holds, "" when nothing was moved. When an entry cannot be moved, everything moved goes back
// (and the mark, when it was not there before) and the refusal (kind io) says so. `moved` is
// given the folder and what it holds once everything went there.
Result<std::string> keep_worktree_files(std::string_view repo_path, std::string_view worktree,
                                        std::string_view operation_id, bool rebase_running,
                                        std::optional<SetAsideFiles>& moved, GitRunner& git);

}  // namespace tw::git::rebases
