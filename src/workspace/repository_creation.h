// Creating a new local repository: an empty folder, `git init` with the chosen first
// branch and the optional README.md, .gitignore and LICENSE, left untracked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"

namespace tw::git {
class GitRunner;
}  // namespace tw::git

namespace tw::workspace {

struct RepositoryCreation {
  std::string destination;
  std::string repository_name;
  std::string initial_branch_name;
  bool include_readme = false;
  std::optional<std::string> gitignore_template;
  std::optional<std::string> license_template;
  std::uint64_t license_year = 0;
  std::optional<std::string> copyright_holder;
};

// The new repository's top-level folder, or the first check's message. A failure after
// the folder was prepared removes what this call created.
Result<std::string> create_local_repository(const RepositoryCreation& request, git::GitRunner& git);

// Git's branch-name rules, checked in a fresh empty folder outside any repository so that
// no repository's state (such as "@{-1}") changes the answer.
Status check_new_branch_name(const std::string& branch, git::GitRunner& git);

}  // namespace tw::workspace
