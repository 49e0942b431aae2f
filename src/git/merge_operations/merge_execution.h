// Running merges. A merge into the branch checked out in the workspace runs there with an
// ordinary `git merge`, recorded only while that Git runs (in_place_records.h): what a killed
// run left is then explained. A merge into any other local branch runs
// isolated: a temporary linked worktree of the target branch is added under the application
// data folder, the merge runs there and the worktree is removed again, so the workspace's
// branch, index and files are never touched. An isolated merge is recorded for as long as it
// lives, so that one stopped by conflicts survives a restart. Only conflicts stop a merge for
// later, also those rerere resolved and staged, which wait for the user's review
// ("ready-to-continue"): any other merge Git stopped without conflicted files is undone in
// either place (operation_stop.h, refused_operations.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/merge_operations/merge_analysis.h"
#include "git/merge_operations/merge_operation.h"
#include "git/operations/worktree_leftovers.h"
#include "git/runner.h"

namespace tw::git::merges {

// A merge of `source` into the branch checked out at `root`; Git's output trimmed. A merge
// that stops on conflicts stays for the user (the failure is Git's conflict lines, of kind
// Conflict, or rerere's staged resolutions); one stopped otherwise (a hook or the signing
// program refusing its commit) is aborted, and Git's message is the answer.
Result<std::string> merge_in_workspace(std::string_view root, std::string_view source, std::string_view strategy,
                                       GitRunner& git);

// The same, recorded while its Git runs as every merge into the workspace's branch is
// (in_place_records.h), among the records of `data_dir` under `repo_path` (the repository
// argument as received), after a pending record of such a merge that still needs the user
// refused it. Callers hold the merge coordinator's lock.
Result<std::string> merge_in_workspace_recorded(std::string_view data_dir, std::string_view repo_path,
                                                std::string_view root, std::string_view source,
                                                std::string_view strategy, GitRunner& git);

// `git rev-parse -q --verify MERGE_HEAD` succeeds in the folder.
bool has_merge_head(std::string_view folder, GitRunner& git);

// Removes an isolated merge's worktree (when it still exists), what Git cannot be shown to have
// written there moved into the merge's set-aside folder first and named in `kept` when given
// (remove_settled_worktree), prunes Git's worktree list and removes the record. Refuses a
// recorded folder that is not the system's own. Only for a merge whose commit is in the target
// branch, or one given up.
Status cleanup_merge_worktree(std::string_view data_dir, const MergeOperation& operation, std::string_view root,
                              GitRunner& git, operations::KeptLeftovers* kept = nullptr);

// What a merge command asks for: the repository argument as received and its resolved root.
struct MergeRequest {
  std::string repo_path;
  std::string root;
  std::string source;
  std::string target;
  std::string strategy;
};

// A command's own refusal of the analysed merge, checked before anything else is read,
// recorded or run (the fast-forward's refusals).
using MergeStartCheck = std::function<Status(const MergePreview&)>;

// Analyses the merge once, refuses what `check`, the analysis or a pending record forbids,
// checks the author identity when the merge makes a commit, and runs the merge in place or
// isolated with the branch heads the analysis read. Callers hold the merge coordinator's lock.
Result<MergeOperationResult> start_merge_operation(std::string_view data_dir, const MergeRequest& request,
                                                   GitRunner& git, const MergeStartCheck& check = nullptr);

}  // namespace tw::git::merges
