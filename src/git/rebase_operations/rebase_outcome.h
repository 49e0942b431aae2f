// Shared by the rebase starts: how the Git run of a started rebase is made and how its result
// is settled into the record.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/operations/operation_run.h"
#include "git/rebase_operations/rebase_records.h"
#include "git/runner.h"

namespace tw::git::rebases {

// The editor environment of an interactive record (prepare_rebase_editor); none for a plain
// one.
Result<std::optional<EnvPairs>> rebase_editor_for(std::string_view data_dir, const RebaseOperation& operation);

// The Git run of a started rebase, and what it did not tell by itself: Git checks out the base
// first and runs the post-checkout hook there, then goes on whatever the hook answered.
struct StartedRebaseRun {
  operations::OperationRun run{std::string(), std::string(), std::string()};
  // "El hook post-checkout falló (código {code}) y Git siguió con el rebase." with Git's standard
  // error on the lines after it, when that hook failed; none otherwise.
  std::optional<std::string> hook_notice;
};

// Runs the rebase of the record onto its base in `folder` (the workspace or the temporary
// worktree), interactive when an editor environment is given. Git's output untrimmed, and
// kept apart on failure (the conflicts Git stopped on).
StartedRebaseRun run_started_rebase(std::string_view folder, const RebaseOperation& operation,
                                    const std::optional<EnvPairs>& editor, GitRunner& git);

// The outcome of a finished Git run of a started rebase, decided by Git's result, whether Git
// still keeps a rebase in `folder` and whether its index holds conflicted entries, stored as
// the record's status. `repo_path` is the repository argument as received. Only conflicts
// leave a failed run for the user to resolve; any other failure (a hook or the signing program
// refusing a commit, a file in the way) is Git's message as the error, with the rebase
// aborted and the record, its editor folder and an isolated worktree removed. Isolated
// records have their worktree removed when the rebase completed. The hook's notice follows the
// output of a rebase that completed or stopped (never the stored record's text).
Result<RebaseOperationResult> settle_started_rebase(std::string_view data_dir, std::string_view repo_path,
                                                    std::string_view folder, RebaseOperation& operation,
                                                    const StartedRebaseRun& started, GitRunner& git);

}  // namespace tw::git::rebases
