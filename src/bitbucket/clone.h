// Cloning a Bitbucket repository, with the stored sign-in when there is one.
#pragma once

#include <string>

#include "bitbucket/api.h"
#include "core/result.h"
#include "git/runner.h"

namespace tw::bitbucket {

inline constexpr std::string_view kNotBitbucketRemote = "La URL debe ser un remoto HTTPS válido de Bitbucket Cloud.";

struct CloneArguments {
  std::string url;
  std::string destination;
  std::string repository_name;
  bool shallow = false;
  bool sparse = false;
};

// The new clone's top-level folder, or one sentence.
Result<std::string> clone_bitbucket_repository(const Service& service, const CloneArguments& arguments,
                                               git::GitRunner& git);

}  // namespace tw::bitbucket
