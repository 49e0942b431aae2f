// Finishing or giving up a rebase that Git stopped (conflicts, an "edit" step): continue,
// skip, abort, and the cleanup of a recorded rebase that failed. Each acts on the record of
// the repository (the given operation, or the newest one) in its folder: the workspace, or
// the temporary worktree of an isolated rebase. Without a record, continue, skip and abort act
// on a rebase in progress in the workspace that the system did not start. Callers hold the
// rebase coordinator's lock; `repo_path` is the repository argument as received and `root`
// its resolved top folder. A continue or skip that Git refuses without conflicted files (a
// hook, the signing program) answers Git's message; the rebase stays "ready-to-continue".
// While a Git still works in the rebase's folder (one a killed process of the application left
// running), every one of them refuses with kind Locked and changes nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/rebase_operations/rebase_records.h"
#include "git/runner.h"

namespace tw::git::rebases {

Result<RebaseOperationResult> continue_pending_rebase(std::string_view data_dir, std::string_view repo_path,
                                                      std::string_view root,
                                                      const std::optional<std::string>& operation_id, GitRunner& git);

Result<RebaseOperationResult> skip_pending_rebase(std::string_view data_dir, std::string_view repo_path,
                                                  std::string_view root, const std::optional<std::string>& operation_id,
                                                  GitRunner& git);

// `root` is the repository's resolved root, or why the folder is no repository now (only a
// rebase without a record needs one).
Result<RebaseOperationResult> abort_pending_rebase(std::string_view data_dir, std::string_view repo_path,
                                                   const Result<std::string>& root,
                                                   const std::optional<std::string>& operation_id, GitRunner& git);

// Discards a "failed" record with its editor folder and, for an isolated one, its worktree, what
// the user left there moved aside first (operations::remove_settled_worktree); Git's worktree
// list is pruned whenever the repository still exists. The sentence naming what was moved
// aside, "" when nothing was.
Result<std::string> cleanup_failed_rebase(std::string_view data_dir, std::string_view repo_path,
                                          std::string_view operation_id, GitRunner& git);

}  // namespace tw::git::rebases
