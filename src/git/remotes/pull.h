// The fast-forward pull of the current branch.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "git/remotes/transfer.h"
#include "git/runner.h"

namespace tw::git {

// What `git pull --ff-only` does, with Git's own credentials, in two runs: `git fetch` of the
// branch's remote, out of the repository's write turn (it touches no index or work tree, so
// local writes go on while the remote answers), then `git merge --ff-only @{upstream}` in the
// turn. The merge's output trimmed; the first failure's text.
Result<std::string> pull_repository(std::string_view root, TransferProgress& progress, GitRunner& git);

}  // namespace tw::git
