// Bringing remote changes in: every remote fetched in turn, and the fast-forward pull of
// the current branch.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "git/remotes/transfer.h"
#include "git/runner.h"

namespace tw::git {

// `git fetch --prune` of each listed remote in order, stopping at the first failure (the
// outputs gathered so far are dropped). A remote whose provider has a stored sign-in is
// fetched with it. The non-empty outputs joined with "\n".
Result<std::string> fetch_repository(std::string_view root, TransferProgress& progress, GitRunner& git);

// `git pull --ff-only` with Git's own credentials; its output trimmed.
Result<std::string> pull_repository(std::string_view root, TransferProgress& progress, GitRunner& git);

}  // namespace tw::git
