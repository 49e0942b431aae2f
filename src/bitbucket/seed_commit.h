// The first commit of a new Bitbucket repository, built in a temporary folder with the
// local Git (branch "main", message "Initial commit", the account's identity) and pushed to
// the repository's clone address with the given credential environment. Only the push gets
// that environment. The folder is removed whatever the outcome.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "git/runner.h"

namespace tw::bitbucket {

inline constexpr std::string_view kSeedFolderPrefix = "tarnwick-bitbucket-seed-";

struct InitialFile {
  std::string name;  // "README.md", ".gitignore" or "LICENSE"
  std::string content;
};

struct SeedJob {
  std::string clone_url;
  std::vector<InitialFile> files;
  std::string author_name;
  std::string author_email;
  git::EnvPairs env;
};

Status publish_bitbucket_initial_commit(const SeedJob& job, git::GitRunner& git);

}  // namespace tw::bitbucket
