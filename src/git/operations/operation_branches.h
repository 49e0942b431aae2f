// The branches of a merge or rebase as one analysis reads them: both names checked against
// Git's branch-name rules, and one listing of the local branches that gives each branch's tip
// and upstream and the branch checked out in the workspace. The analysis makes this value
// once, and the start that follows takes it down instead of asking Git again.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git::operations {

// One local branch as the listing shows it.
struct ListedBranch {
  std::string name;
  std::string head;                     // the commit it points to
  std::optional<std::string> upstream;  // as the branch list names it, none when unset
};

struct OperationBranches {
  std::vector<ListedBranch> local;
  std::optional<std::string> checked_out;  // the listed branch HEAD names at the repository's root

  // The listed branch of exactly that name; none when the repository has no such branch.
  const ListedBranch* find(std::string_view name) const;
};

// The listing's arguments and its reading, one branch a line.
const GitArgs& operation_branch_query();
std::vector<ListedBranch> parse_operation_branches(std::string_view output, std::optional<std::string>& current);

// Checks both names (validate_branch_name), then lists the local branches once.
Result<OperationBranches> read_operation_branches(std::string_view root, std::string_view first,
                                                  std::string_view second, GitRunner& git);

// The branch checked out in the workspace: the listed one HEAD names; without one (HEAD
// detached, or on a branch without commits) Git's own answer decides, as
// require_current_branch gives it.
Result<std::string> workspace_branch(std::string_view root, const OperationBranches& branches, GitRunner& git);

// The branch's entry, or "La rama local «{}» no existe." of kind NotFound.
Result<const ListedBranch*> require_listed_branch(const OperationBranches& branches, std::string_view name);

}  // namespace tw::git::operations
