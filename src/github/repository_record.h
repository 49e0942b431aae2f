// The repository record GitHub answers for a repository (listings, forks, creation), read
// strictly and written to the interface with every key present, in a fixed order.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/json.h"

namespace tw::github {

struct GitHubRepositoryOwner {
  std::string login;
  std::optional<std::string> avatar_url;
};

struct GitHubCloneRepository {
  std::uint64_t id = 0;
  std::string name;
  std::string full_name;
  std::optional<std::string> description;
  bool is_private = false;
  bool fork = false;
  std::optional<std::string> parent_full_name;
  std::string html_url;
  std::string clone_url;
  std::string ssh_url;
  std::string updated_at;
  GitHubRepositoryOwner owner;
};

// Every key the repository record reads, for GitHubRequest::keep.
extern const std::span<const std::string_view> kRepositoryKeys;

// None when a required key is missing, a value has another type, or a null stands anywhere
// but under "description", "parent" and the owner's "avatar_url".
std::optional<GitHubCloneRepository> read_clone_repository(const Json& value);

// {id, name, fullName, description, private, fork, parent: {fullName}|null, htmlUrl, cloneUrl,
//  sshUrl, updatedAt, owner: {login, avatarUrl}}
Json to_json(const GitHubCloneRepository& repository);

}  // namespace tw::github
