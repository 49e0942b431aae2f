// The one clone worker of every clone command: it checks the URL, the folder name and the
// target folder, runs `git clone` into a hidden folder beside the target (clone_folder.h),
// moves it into the new or empty target folder once Git has finished, and answers the new
// repository's top-level folder.
#pragma once

#include <chrono>
#include <string>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

struct CloneRequest {
  std::string url;              // trimmed before use
  std::string destination;      // the folder that receives the new one; used as given
  std::string repository_name;  // the new folder's name; trimmed before use
  bool shallow = false;         // only the latest commit
  bool sparse = false;          // start with a sparse checkout
  EnvPairs env;                 // a provider's credential environment; empty for plain clones
};

// A clone takes as long as the network needs; this only stops a run that never ends.
inline constexpr std::chrono::hours kCloneTimeLimit{24};

// The clone's Git arguments for a checked URL and target.
GitArgs clone_arguments(const CloneRequest& request, const std::string& url, const std::string& target);

// The new clone's top-level folder, or the first check's message, or Git's own text.
Result<std::string> run_clone_job(const CloneRequest& request, GitRunner& git);

}  // namespace tw::git
