// Bringing remote changes in: every remote fetched in turn.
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

}  // namespace tw::git
