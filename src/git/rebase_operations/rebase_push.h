// Publishing a rebased branch whose rewritten commits had been pushed before. When such a
// rebase completes, the upstream commit it started from is remembered (a push state in
// "rebase-push-states.json"); the branch is then pushed with Git's lease against that commit,
// so Git refuses the push when somebody moved the upstream meanwhile. Callers hold the rebase
// coordinator's lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/rebase_operations/rebase_records.h"
#include "git/runner.h"

namespace tw::git::rebases {

// The push state a completed rebase leaves: the record's repository, branch, upstream, the
// upstream's commit before the rebase and the count of published commits, with the branch's
// new commit and the time of recording.
RebasePushState push_state_of(const RebaseOperation& operation, std::string local_head_after,
                              std::uint64_t recorded_at);

// Stores the push state of a just completed rebase when it rewrote published commits of a
// branch with a known upstream commit, replacing the older one of that repository and
// branch. The branch's new commit is asked in `repo_folder`. Never fails its caller: a
// problem is written to standard error only.
void record_rebase_push_state(std::string_view data_dir, std::string_view repo_folder, const RebaseOperation& operation,
                              GitRunner& git);

// The push state of the repository's current branch, none, or a message (a detached HEAD is
// refused). `repo_path` is the repository argument as received, `root` its resolved root or
// why the folder is no repository now.
Result<std::optional<RebasePushState>> find_rebase_push_state(std::string_view data_dir, std::string_view repo_path,
                                                              const Result<std::string>& root, GitRunner& git);

// Pushes the current branch at `root` to `upstream` ("remote/branch") with
// `--force-with-lease` against `expected`; Git's trimmed output, or its rejection.
Result<std::string> push_with_lease(std::string_view root, std::string_view upstream, std::string_view expected,
                                    GitRunner& git);

// The force push offered after a rebase: finds the state, checks that the branch's upstream is
// still the recorded one, pushes with the lease and forgets the state. A rejected push keeps
// the state. Git's trimmed output.
Result<std::string> force_push_rebased_branch(std::string_view data_dir, std::string_view repo_path,
                                              const Result<std::string>& root, GitRunner& git);

}  // namespace tw::git::rebases
