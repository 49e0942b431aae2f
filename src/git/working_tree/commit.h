// New commits from the index, and rewriting the message of the newest commit.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

// `git commit -m` with the given identity as author and committer; Git's output trimmed. A
// commit a hook refused answers "El hook {hook} rechazó el commit." with what the hooks wrote as
// its detail.
Result<std::string> create_commit(std::string_view root, const std::string& message, const std::string& name,
                                  const std::string& email, GitRunner& git);

// Rewrites the message of HEAD only (the index stays out of the amended commit), in a repository
// root already resolved (the dispatcher's repository argument). A hook's refusal answers as
// create_commit's does.
Result<std::string> edit_commit_message(const std::string& root, const std::string& commit_hash,
                                        const std::string& message, GitRunner& git);

}  // namespace tw::git
