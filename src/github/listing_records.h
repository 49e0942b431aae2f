// The small records of the listings: organisations, branch names, a repository's default
// branch and the licence catalogue, each read strictly (a missing required key, a null or a
// value of another type makes the answer unreadable) and written to the interface.
#pragma once

#include <optional>
#include <string>

#include "core/json.h"

namespace tw::github {

struct GitHubOrganization {
  std::string login;
  std::optional<std::string> avatar_url;
};

struct GitHubLicenseTemplate {
  std::string key;
  std::string name;
};

std::optional<GitHubOrganization> read_organization(const Json& value);
// {login, avatarUrl}
Json to_json(const GitHubOrganization& organization);

// The `name` of one element of a repository's branches.
std::optional<std::string> read_branch_name(const Json& value);

// The `default_branch` of a repository.
std::optional<std::string> read_default_branch(const Json& value);

std::optional<GitHubLicenseTemplate> read_license_template(const Json& value);
// {key, name}
Json to_json(const GitHubLicenseTemplate& license);

}  // namespace tw::github
