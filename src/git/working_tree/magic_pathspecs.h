// Git runs that must read pathspec magic. The shared runner makes every pathspec literal,
// which is right for the paths users pick but breaks commands that build magic pathspecs
// of their own (`git stash` cleans untracked files with ":/"), and the folder pathspecs,
// which carry their own ":(top,literal)" magic.
#pragma once

#include <string_view>

#include "git/runner.h"

namespace tw::git {

inline Result<std::string> run_git_with_magic(GitRunner& git, std::string_view root, const GitArgs& args,
                                              EnvPairs env = {}) {
  env.insert(env.begin(), {"GIT_LITERAL_PATHSPECS", "0"});
  return run_git(git, GitCall{std::string(root), args, env});
}

}  // namespace tw::git
