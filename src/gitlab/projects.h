// The GitLab project record (as GitLab writes it and as the interface reads it) and the
// listing of the signed-in account's projects, most recently active first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "gitlab/api_client.h"
#include "gitlab/services.h"

namespace tw::gitlab {

struct GitLabProject {
  std::uint64_t id = 0;
  std::string name;
  std::string path_with_namespace;
  std::optional<std::string> description;
  std::string visibility;
  std::string web_url;
  std::string http_url_to_repo;
  std::string ssh_url_to_repo;
  std::optional<std::string> last_activity_at;
  std::optional<std::string> forked_from_path;  // the parent's path_with_namespace
  std::string namespace_name;
  std::string namespace_full_path;
};

std::optional<GitLabProject> decode_gitlab_project(const Json& value);
// Every element must decode, else none.
std::optional<std::vector<GitLabProject>> decode_gitlab_projects(const Json& value);

// The interface's form: every key present, camelCase, in a fixed order.
Json gitlab_project_json(const GitLabProject& project);

inline constexpr std::size_t kGitLabPageSize = 100;
inline constexpr int kGitLabMaxPages = 10;

// Up to ten pages of 100; a project whose HTTPS clone address is not GitLab's fails the
// whole listing.
Result<std::vector<GitLabProject>> list_gitlab_projects(const GitLabApi& api, std::string_view token);

// The projects of the signed-in account in the interface's form, or one sentence.
Result<Json> list_signed_in_gitlab_projects(const GitLabServices& services);

}  // namespace tw::gitlab
