// The GitLab user record, its two lookups (the signed-in account, any user by numeric id)
// and the check that decides whether an avatar address may be shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "gitlab/api_client.h"

namespace tw::gitlab {

struct GitLabUser {
  std::uint64_t id = 0;
  std::string username;
  std::optional<std::string> name;
  std::optional<std::string> avatar_url;
  std::optional<std::string> commit_email;
};

std::optional<GitLabUser> decode_gitlab_user(const Json& value);

// GET on the segments ("user", or "users" and an id), decoded as a user.
Result<GitLabUser> request_gitlab_user(const GitLabApi& api, std::string_view token,
                                       const std::vector<std::string>& segments);

// The signed-in account, its avatar dropped when it may not be shown.
Result<GitLabUser> fetch_gitlab_user(const GitLabApi& api, std::string_view token);

// https on the GitLab host or the avatar host exactly, port 443, no user information, no
// fragment; a query is allowed.
bool is_allowed_gitlab_avatar(std::string_view url);

// The account record answered to the interface: {id, username, name, avatarUrl, commitEmail}.
Json gitlab_account_json(const GitLabUser& user);

}  // namespace tw::gitlab
