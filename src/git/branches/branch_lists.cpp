/*
 * Runs a branch query and parses its text into sorted records; a failed run returns its error
 * before any parsing. Local branches go through the shared query and parser, while remote ones use
 * a two-field format and fill in only the name.
 */
#include "git/branches/branch_lists.h"

#include "core/text.h"

namespace tw::git {

Result<std::vector<GitBranch>> list_local_branches(std::string_view root, GitRunner& git) {
  auto output = run_git(git, root, local_branch_query());
  if (!output) return output.err();
  return parse_local_branches(output.value());
}

std::vector<GitBranch> parse_remote_branches(std::string_view text) {
  std::vector<GitBranch> branches;
  for (std::string_view line : split_lines(text)) {
    std::size_t tab = line.find('\t');
    // Without a tab the position is npos and substr takes the whole line, so a bare name is kept.
    std::string_view name = trim_view(line.substr(0, tab));
    std::string_view target = tab == std::string_view::npos ? std::string_view{} : trim_view(line.substr(tab + 1));
    // "origin/HEAD" followed by "refs/remotes/origin/main" has a target and is skipped.
    if (name.empty() || !target.empty()) continue;
    GitBranch branch;
    branch.name = std::string(name);
    branches.push_back(std::move(branch));
  }
  sort_branches(branches);
  return branches;
}

Result<std::vector<GitBranch>> list_remote_branches(std::string_view root, GitRunner& git) {
  // lstrip=2 keeps "origin/main" whole even when a local branch or tag has that name.
  auto output = run_git(git, root, {"for-each-ref", "--format=%(refname:lstrip=2)%09%(symref)", "refs/remotes"});
  if (!output) return output.err();
  return parse_remote_branches(output.value());
}

}  // namespace tw::git
