/*
 * Has Git resolve a local branch's full reference name and returns its trimmed output or the
 * error.
 */
#include "git/branch_tip.h"

#include "git/runner.h"

namespace tw::git {

Result<std::string> read_branch_tip(std::string_view folder, std::string_view branch, GitRunner& git) {
  return trim_git_output(
      run_git(git, folder, {"rev-parse", "--verify", "--end-of-options", "refs/heads/" + std::string(branch)}));
}

}  // namespace tw::git
