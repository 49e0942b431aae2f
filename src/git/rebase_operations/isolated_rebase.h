// A rebase of a branch that is not checked out in the workspace runs in a linked worktree
// made for this one operation at "{data}/rebase-worktrees/{repositoryId}/{operationId}". The
// workspace's branch, index and files are never touched: only the rebased branch moves, and
// the worktree is removed again once the rebase completes. A stopped rebase keeps its worktree
// and record, so it can be continued after a restart.
#pragma once

#include <string_view>

#include "core/result.h"
#include "git/rebase_operations/rebase_records.h"
#include "git/rebase_operations/rebase_start.h"

namespace tw::git::rebases {

// Runs the checked rebase isolated. Callers hold the rebase coordinator's lock and have made
// every check of the start.
Result<RebaseOperationResult> rebase_isolated(std::string_view data_dir, const RebaseRequest& request,
                                              const RebaseStartFacts& facts, GitRunner& git);

}  // namespace tw::git::rebases
