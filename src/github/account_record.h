// The account behind a GitHub token, read from GitHub's `user` resource, and the account
// record answered to the interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/json.h"
#include "core/result.h"
#include "github/api.h"

namespace tw::github {

struct GitHubUser {
  std::uint64_t id = 0;
  std::string login;
  std::optional<std::string> name;
  std::optional<std::string> avatar_url;
};

// None without `id` or `login`, or with a value of another type under one of the four keys.
std::optional<GitHubUser> read_github_user(const Json& value);

// GitHubAccount: {id, login, name, avatarUrl}, name and avatarUrl null when absent.
Json account_json(const GitHubUser& user);

// GET user with the token: the account, or the request's sentence.
Result<GitHubUser> fetch_github_user(const GitHubApi& api, const std::string& access_token);

}  // namespace tw::github
