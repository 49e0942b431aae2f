// Revert, cherry-pick (with continue and abort) and reset of the current branch to a
// chosen commit. Each answers Git's output trimmed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"

namespace tw::git {

Result<std::string> revert_commit(const std::string& repo_path, const std::string& commit_hash,
                                  std::optional<std::uint64_t> mainline);
Result<std::string> cherry_pick_commit(const std::string& repo_path, const std::string& commit_hash);
Result<std::string> continue_cherry_pick(const std::string& repo_path);
Result<std::string> abort_cherry_pick(const std::string& repo_path);
// mode "soft", "mixed" or "hard"; "hard" only on a clean working tree.
Result<std::string> reset_to_commit(const std::string& repo_path, const std::string& commit_hash,
                                    const std::string& mode);
// The same, in a repository root already resolved (the dispatcher's repository argument).
Result<std::string> revert_commit_at(const std::string& root, const std::string& commit_hash,
                                     std::optional<std::uint64_t> mainline);
Result<std::string> cherry_pick_commit_at(const std::string& root, const std::string& commit_hash);
Result<std::string> continue_cherry_pick_at(const std::string& root);
Result<std::string> abort_cherry_pick_at(const std::string& root);
Result<std::string> reset_to_commit_at(const std::string& root, const std::string& commit_hash,
                                       const std::string& mode);

}  // namespace tw::git
