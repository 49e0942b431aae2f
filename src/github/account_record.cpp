#include "github/account_record.h"

#include "core/strict_json.h"
#include "github/client.h"

namespace tw::github {

std::optional<GitHubUser> read_github_user(const Json& value) {
  JsonFields fields(value);
  GitHubUser user;
  auto id = fields.u64("id", true);
  auto login = fields.text("login", true);
  user.name = fields.text("name", false);
  user.avatar_url = fields.text("avatar_url", false);
  if (!fields.ok() || !id || !login) return std::nullopt;
  user.id = *id;
  user.login = std::move(*login);
  return user;
}

Json account_json(const GitHubUser& user) {
  Json out = Json::object();
  out["id"] = user.id;
  out["login"] = user.login;
  out["name"] = optional_json(user.name);
  out["avatarUrl"] = optional_json(user.avatar_url);
  return out;
}

Result<GitHubUser> fetch_github_user(const GitHubApi& api, const std::string& access_token) {
  GitHubRequest request;
  request.access_token = access_token;
  request.segments = {"user"};
  return send_github_request(api, request, read_github_user);
}

}  // namespace tw::github
