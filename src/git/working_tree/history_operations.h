// Revert, cherry-pick (with continue and abort) and reset of the current branch to a
// chosen commit. Each answers Git's output trimmed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

// In a repository root already resolved (the dispatcher's repository argument).
Result<std::string> revert_commit(const std::string& root, const std::string& commit_hash,
                                  std::optional<std::uint64_t> mainline, GitRunner& git);
Result<std::string> cherry_pick_commit(const std::string& root, const std::string& commit_hash, GitRunner& git);
Result<std::string> continue_cherry_pick(const std::string& root, GitRunner& git);
Result<std::string> abort_cherry_pick(const std::string& root, GitRunner& git);
// mode "soft", "mixed" or "hard"; "hard" only on a clean working tree.
Result<std::string> reset_to_commit(const std::string& root, const std::string& commit_hash, const std::string& mode,
                                    GitRunner& git);

}  // namespace tw::git
