// Git's own list of a repository's worktrees: the records of `git worktree list
// --porcelain`, read fresh every time (nothing about worktrees is stored by us), and the
// lookup of the worktree that has a branch checked out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

struct GitWorktree {
  std::string path;  // as Git prints it
  std::string head;  // empty when Git gives none
  std::string short_head;
  std::optional<std::string> branch;  // without "refs/heads/"
  bool detached = false;
  bool bare = false;
  bool locked = false;
  bool prunable = false;
  std::optional<std::string> lock_reason;
  std::optional<std::string> prunable_reason;
  bool is_main = false;  // the first record only
};

Json to_json(const GitWorktree& worktree);

// The porcelain records, split at `separator`: '\n' for the plain form (a carriage return
// before it is dropped), '\0' for the -z form, which keeps paths and lock reasons exactly as
// they are, line breaks and all.
std::vector<GitWorktree> parse_worktree_list(std::string_view text, char separator = '\n');

// The arguments of the listing; NUL-separated, so no path is ever quoted or split.
const GitArgs& worktree_list_args();

// Git's records for the repository at `root`, the main worktree first.
Result<std::vector<GitWorktree>> read_worktrees(std::string_view root, GitRunner& git);

// The folder of the worktree whose current branch is exactly `branch` (a name checked before
// with validate_branch_name), or none.
Result<std::optional<std::string>> find_worktree_for_branch(std::string_view root, std::string_view branch,
                                                            GitRunner& git);

}  // namespace tw::git
