// Creating a repository on Bitbucket, optionally seeded with README.md, .gitignore and
// LICENSE. Everything that can be checked is checked before the repository is created; after
// that only an unusable answer fails the call, and every problem of the seeding comes back as
// a warning beside the new repository.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "bitbucket/api.h"
#include "bitbucket/seed_commit.h"
#include "core/json.h"
#include "core/result.h"

namespace tw::bitbucket {

struct CreationRequest {
  std::string workspace;
  std::optional<std::string> project_key;
  std::string name;
  std::string description;
  bool is_private = true;
  bool initialize_readme = false;
  std::optional<std::string> gitignore_template;
  std::optional<std::string> license_template;
  std::uint64_t license_year = 0;
  std::optional<std::string> copyright_holder;
};

// The step that publishes the initial files (the real one runs Git; tests may redirect it).
using SeedPublisher = std::function<Status(const SeedJob&)>;

// {repository, initializationWarning}
Result<Json> create_bitbucket_repository(const Service& service, const CreationRequest& request,
                                         const SeedPublisher& publish);

// The JSON body of the creation request, members in ascending order of their keys.
std::string creation_body(const std::string& description, bool is_private, const std::optional<std::string>& project);

}  // namespace tw::bitbucket
