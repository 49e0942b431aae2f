// The commit a local branch points to, asked by its full reference name.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

// `branch` was checked before or read back from one of our records. It reaches Git as
// refs/heads/<branch> after --end-of-options, so it is never taken for an option, a tag or
// a range. Git's message when the branch does not exist.
Result<std::string> read_branch_tip(std::string_view folder, std::string_view branch, GitRunner& git);

}  // namespace tw::git
