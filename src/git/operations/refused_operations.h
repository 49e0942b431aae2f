// Merges and rebases that Git stopped without a conflicted file. Only conflicted index entries
// make a conflict the user resolves and continues; any other stop (a hook or the signing
// program refusing the commit, a file in the way) is a refusal: the operation is undone, so
// that a later continue never commits what was refused. The answer says so in a sentence of
// ours, with Git's own text after a blank line as its detail: Git's words ("use 'git commit'
// to complete the merge") describe the state it left, which the undo removed.
#pragma once

#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git::operations {

// Whether the index of the worktree at `folder` holds conflicted entries. A status that cannot
// be read counts as yes: Git's state is then kept for the user rather than undone.
bool holds_conflicts(std::string_view folder, GitRunner& git);

// What the answer of an undone refusal says first, for "merge" or "rebase".
std::string undone_refusal_sentence(std::string_view operation);

// Undoes the merge or rebase (`operation` is "merge" or "rebase") in progress in `folder` with
// Git's `--abort`. The answer is `refusal`, the failure that stopped it, told by
// undone_refusal_sentence with Git's message as its detail; when the abort fails, Git's message
// stays the answer's and the abort's is added, since the operation is then still in progress.
Err undo_refused_operation(std::string_view folder, std::string_view operation, const Err& refusal, GitRunner& git);

}  // namespace tw::git::operations
