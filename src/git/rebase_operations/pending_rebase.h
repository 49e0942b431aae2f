// A recorded rebase brought up to date with what Git shows on disk. A rebase that stopped
// (conflicts, an "edit" step) may be left for a long time, across restarts, and may be
// continued, aborted or finished with other tools meanwhile; these operations find out where
// it stands, and finish the record when Git has finished the rebase. Callers hold the rebase
// coordinator's lock. `repo_path` is the repository argument as the command received it (the
// record's repository identifier is made from that text).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/operations/worktree_leftovers.h"
#include "git/rebase_operations/rebase_records.h"
#include "git/rebase_operations/unapplied_step.h"
#include "git/runner.h"

namespace tw::git::rebases {

// The status words a rebase record goes through.
inline constexpr std::string_view kRebaseRebasing = "rebasing";
inline constexpr std::string_view kRebaseConflicted = "conflicted";
inline constexpr std::string_view kRebaseReadyToContinue = "ready-to-continue";
inline constexpr std::string_view kRebaseCompleted = "completed";
inline constexpr std::string_view kRebaseFailed = "failed";
inline constexpr std::string_view kRebaseAborted = "aborted";
// Only answered, never stored: a Git still works where the rebase runs (left running by a
// process of the application that was killed), and nothing may be done until it ends.
inline constexpr std::string_view kRebaseWaiting = "waiting";
// Only answered, never stored: Git lost a step or left one half applied, and only the abort
// gets the user out (the failure detail says why); the record keeps the status found on disk.
inline constexpr std::string_view kRebaseInterrupted = "interrupted";

// Whether Git keeps a rebase in `folder` (the workspace or a linked worktree): its
// rebase-merge or rebase-apply folder exists, also at an "edit", "break" or "exec" stop where
// Git shows no current patch. Any Git failure reads as "no".
bool rebase_running_in(std::string_view folder, GitRunner& git);

// For a rebase Git still keeps in `folder`: sets the record's status to "conflicted" or
// "ready-to-continue" by the conflict test and refreshes its progress fields. The last step Git
// marked done is looked at first, with conflicts or without (restore_unapplied_step,
// finish_step_check: a conflicted index Git never stopped on is a step it left half applied),
// and the failure detail says what was found. True when only the abort is left. The record is
// not stored. The message is the status reader's, or the step check's.
Result<bool> read_rebase_stop(std::string_view data_dir, RebaseOperation& operation, std::string_view folder,
                              GitRunner& git);

// What a step check leads to for the record: an Unreworded step of an interactive rebase is
// given its planned message. The sentence for the user ("" when there is nothing to say).
Result<std::string> finish_step_check(std::string_view data_dir, const RebaseOperation& operation,
                                      std::string_view folder, StepCheck check, GitRunner& git);

// For a rebase Git left finished in `folder` (rebase_left_finished): Git's leftover state is
// removed, then the rebase is completed (complete_rebase, which fills `kept`). The first
// failure is the answer.
Status settle_left_finished_rebase(std::string_view data_dir, std::string_view repo_path, std::string_view folder,
                                   RebaseOperation& operation, GitRunner& git,
                                   operations::KeptLeftovers* kept = nullptr);

// For a rebase in place whose abort Git did but for the removal of its state folder
// (rebase_left_aborted): Git's leftover state is removed, then the record is stored "aborted"
// and removed with its editor folder, as an abort ends. The first failure is the answer.
Status settle_left_aborted_rebase(std::string_view data_dir, std::string_view folder, RebaseOperation& operation,
                                  GitRunner& git);

// For a rebase Git no longer keeps: whether the branch to rewrite has moved away from the
// commit it had at the start (the rebase finished, here or elsewhere) rather than staying
// there (it was aborted or never ran). Asked in `repo_folder` with the full ref name; Git's
// message when the branch cannot be read (for instance deleted).
Result<bool> rebased_branch_moved(std::string_view repo_folder, const RebaseOperation& operation, GitRunner& git);

// The steps run whenever a rebase is found finished: status "completed" and stored, the push
// state of a rewritten published branch recorded (never failing), the editor folder removed
// (failure ignored), then the record removed, or for an isolated rebase its worktree and the
// record. A failure leaves the record stored as "completed" and is the answer. What the user
// left in the worktree is kept (cleanup_rebase_worktree) and named in `kept`, when given.
Status complete_rebase(std::string_view data_dir, std::string_view repo_path, RebaseOperation& operation,
                       GitRunner& git, operations::KeptLeftovers* kept = nullptr);

// Removes an isolated rebase's worktree (operations::remove_settled_worktree: what Git cannot be
// shown to have written there is moved into the rebase's set-aside folder first, and named in
// `kept` when given), prunes Git's worktree list, logs the cleanup and removes the record.
// Refuses a recorded folder that is not the system's own. Only for a rebase whose rewritten
// branch is in place, or one given up (the branch never moved while it ran).
Status cleanup_rebase_worktree(std::string_view data_dir, const RebaseOperation& operation,
                               std::string_view repo_folder, GitRunner& git, operations::KeptLeftovers* kept = nullptr);

// The repository's recorded rebase with the status found now, stored so; none when there is
// no record or when the rebase is found finished (then completed and removed), unless what the
// user left in its temporary worktree was moved aside then: the record is answered, no longer
// stored, as "completed" with the sentence naming where it went as its failure detail. A vanished
// repository or worktree, a worktree Git no longer lists and a rebase Git no longer keeps
// while the branch is unchanged make the record "failed" with the reason, not an error. While a
// Git still works in the rebase's folder the record is answered as stored, with the status
// "waiting" and a sentence saying so, and nothing is changed. Without a record, a rebase Git
// keeps in the repository folder while a Git still works there (one run in a terminal) is
// answered the same way, as a record made for the answer (no identifier), never stored.
Result<std::optional<RebaseOperation>> refresh_pending_rebase(std::string_view data_dir, std::string_view repo_path,
                                                              GitRunner& git);

}  // namespace tw::git::rebases
