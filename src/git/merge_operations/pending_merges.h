// Merges that stopped and must be finished or given up, possibly after a restart: an
// isolated merge recorded in the merge operation file, or, when the repository has no such
// record, a merge in progress in the workspace itself (an in-place merge's record outlives its
// Git only when the application was killed meanwhile: in_place_records.h reads it).
// Callers hold the merge coordinator's lock. `repo_path` is the repository argument as the
// command received it (the record's repository identifier is made from that text).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/merge_operations/merge_operation.h"
#include "git/runner.h"

namespace tw::git::merges {

// The repository's recorded isolated merge with its status brought up to date with what Git
// shows on disk, and stored so; none when there is none (a record of an in-place merge is
// read as in_place_records.h says, a merge that was committed by hand is completed and cleaned up). A vanished
// repository or worktree, a worktree Git no longer lists and a merge Git no longer keeps
// make the record "failed" with the reason, not an error. While a Git still works in the
// worktree the record is answered as stored with the status "waiting" and a sentence saying
// so; nothing is changed. Continue, abort and cleanup refuse (kind Locked) meanwhile.
Result<std::optional<MergeOperation>> refresh_pending_merge(std::string_view data_dir, std::string_view repo_path,
                                                            GitRunner& git);

// Commits the resolved merge: the record's (the newest of the repository when no identifier
// is given) in its worktree, which is then removed; or, when no record matches, the merge in
// progress at `root`, the repository's resolved root. A merge Git committed but whose state it
// left behind (killed before it ended) is never committed again: with a record it is cleaned
// up as found in its target branch; in place, continue and abort alike clear Git's leftover
// state and answer "completed" with a sentence saying so.
Result<MergeOperationResult> continue_pending_merge(std::string_view data_dir, std::string_view repo_path,
                                                    std::string_view root,
                                                    const std::optional<std::string>& operation_id, GitRunner& git);

// Undoes the merge chosen as for continuing; the target branch keeps the commit it had when
// the merge started. `root` is the repository's resolved root, or why the folder is no
// repository now (only a merge without a record needs one).
Result<MergeOperationResult> abort_pending_merge(std::string_view data_dir, std::string_view repo_path,
                                                 const Result<std::string>& root,
                                                 const std::optional<std::string>& operation_id, GitRunner& git);

// Discards a "failed" record: its worktree is removed when Git still lists it, Git's
// worktree list is pruned whenever the repository exists, then the record is dropped. An
// in-place merge's record is dropped when the workspace holds nothing of its merge; one whose
// staged result only it explains is refused with a sentence that points to the abort, as its
// continue is.
Result<std::string> cleanup_failed_merge(std::string_view data_dir, std::string_view repo_path,
                                         std::string_view operation_id, GitRunner& git);

}  // namespace tw::git::merges
