// Revert, cherry-pick (with continue and abort) and reset of the current branch to a
// chosen commit. Each answers Git's output trimmed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

// In a repository root already resolved (the dispatcher's repository argument). With a data
// folder, a revert, a cherry-pick and a continue are recorded there while their Git runs
// (pick_records.h), and what such a record found says comes first: a pick stranded before its
// commit can only be aborted, back to its start; one whose commit Git made is not committed
// again by a continue, and is taken back by an abort. Without one (`data_dir` empty), Git's
// state is all there is. While a rebase holds the repository, the continue, the abort and the
// end of a pick refuse (kind Validation) and change nothing: a CHERRY_PICK_HEAD there is the
// rebase's step, taken by the rebase's ways out.
Result<std::string> revert_commit(const std::string& root, const std::string& commit_hash,
                                  std::optional<std::uint64_t> mainline, GitRunner& git,
                                  std::string_view data_dir = {});
Result<std::string> cherry_pick_commit(const std::string& root, const std::string& commit_hash, GitRunner& git,
                                       std::string_view data_dir = {});
Result<std::string> continue_cherry_pick(const std::string& root, GitRunner& git, std::string_view data_dir = {});
Result<std::string> abort_cherry_pick(const std::string& root, GitRunner& git, std::string_view data_dir = {});
// The end of the pending cherry-pick or revert that keeps the index and the files as they are:
// Git's state of it goes (`--quit`), and so does the application's record of one it interrupted.
Result<std::string> quit_cherry_pick(const std::string& root, GitRunner& git, std::string_view data_dir = {});
// mode "soft", "mixed" or "hard"; "hard" only on a clean working tree.
Result<std::string> reset_to_commit(const std::string& root, const std::string& commit_hash, const std::string& mode,
                                    GitRunner& git);

}  // namespace tw::git
