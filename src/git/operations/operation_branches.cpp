#include "git/operations/operation_branches.h"

#include <fmt/format.h>

#include "core/text.h"
#include "git/remotes/push.h"
#include "git/validators.h"

namespace tw::git::operations {

const ListedBranch* OperationBranches::find(std::string_view name) const {
  for (const ListedBranch& branch : local)
    if (branch.name == name) return &branch;
  return nullptr;
}

const GitArgs& operation_branch_query() {
  // No upstream counts: they would cost a history walk per branch.
  static const GitArgs args = {
      "for-each-ref", "--format=%(refname:lstrip=2)%09%(HEAD)%09%(objectname)%09%(upstream:short)", "refs/heads"};
  return args;
}

std::vector<ListedBranch> parse_operation_branches(std::string_view output, std::optional<std::string>& current) {
  std::vector<ListedBranch> branches;
  for (std::string_view line : split_lines(output)) {
    std::vector<std::string_view> fields = split(line, '\t');
    if (fields.size() < 3 || trim_view(fields[0]).empty()) continue;
    ListedBranch branch{trim(fields[0]), trim(fields[2]), std::nullopt};
    if (fields.size() > 3 && !trim_view(fields[3]).empty()) branch.upstream = trim(fields[3]);
    if (fields[1] == "*") current = branch.name;
    branches.push_back(std::move(branch));
  }
  return branches;
}

Result<OperationBranches> read_operation_branches(std::string_view root, std::string_view first,
                                                  std::string_view second, GitRunner& git) {
  if (auto valid = validate_branch_name(root, first, git); !valid) return valid.err();
  if (auto valid = validate_branch_name(root, second, git); !valid) return valid.err();
  auto listed = run_git(git, root, operation_branch_query());
  if (!listed) return listed.err();
  OperationBranches branches;
  branches.local = parse_operation_branches(listed.value(), branches.checked_out);
  return branches;
}

Result<std::string> workspace_branch(std::string_view root, const OperationBranches& branches, GitRunner& git) {
  if (branches.checked_out) return *branches.checked_out;
  return require_current_branch(root, git);
}

Result<const ListedBranch*> require_listed_branch(const OperationBranches& branches, std::string_view name) {
  if (const ListedBranch* branch = branches.find(name)) return branch;
  return Err(ErrKind::NotFound, fmt::format("La rama local «{}» no existe.", name));
}

}  // namespace tw::git::operations
