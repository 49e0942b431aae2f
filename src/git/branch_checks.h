// Branch and remote checks shared by every command that receives a branch or remote name:
// the local branch list, whether a local branch exists, and remote-tracking branch texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

struct GitBranch {
  std::string name;
  bool current = false;
  std::optional<std::string> upstream;
  bool upstream_gone = false;  // configured, but its branch is gone from the remote
  std::uint32_t ahead = 0;
  std::uint32_t behind = 0;
};

Json to_json(const GitBranch& branch);

// The arguments of the local branch query. Names come from %(refname:lstrip=2), so a branch
// stays itself when a tag of the same name exists.
std::vector<std::string> local_branch_query();

// The query's output as GitBranch records: the current branch first, then by name.
std::vector<GitBranch> parse_local_branches(std::string_view text);

// True only for a local branch of exactly that name; Git's message when the query fails.
Result<bool> local_branch_exists(std::string_view root, std::string_view name, GitRunner& git);

// Sorts stably: the current branch first, then by the Unicode lower-case form of the name,
// then by the name itself, both compared byte for byte.
void sort_branches(std::vector<GitBranch>& branches);

// Remote names as the remote commands accept them.
Status validate_remote_name(std::string_view root, std::string_view name, GitRunner& git);

// "remote/branch" naming a remote-tracking branch present in the repository; the pair of
// remote name and branch name.
Result<std::pair<std::string, std::string>> validate_remote_branch(std::string_view root, std::string_view text,
                                                                   GitRunner& git);

}  // namespace tw::git
