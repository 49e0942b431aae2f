// The two branch lists of the sidebar: local branches with their upstream state, and the
// remote-tracking branches. Read from Git on every call.
#pragma once

#include <string_view>
#include <vector>

#include "core/result.h"
#include "git/branch_checks.h"
#include "git/runner.h"

namespace tw::git {

// The local branches, current first, then by name.
Result<std::vector<GitBranch>> list_local_branches(std::string_view root, GitRunner& git);

// `for-each-ref` output of "name<TAB>symref" lines as remote-tracking branches: symbolic
// references (a remote's HEAD) are left out; sorted by name.
std::vector<GitBranch> parse_remote_branches(std::string_view text);

Result<std::vector<GitBranch>> list_remote_branches(std::string_view root, GitRunner& git);

}  // namespace tw::git
