#include "gitlab/user.h"

#include "core/strict_json.h"
#include "net/absolute_url.h"

namespace tw::gitlab {

std::optional<GitLabUser> decode_gitlab_user(const Json& value) {
  JsonFields fields(value);
  GitLabUser user;
  auto id = fields.u64("id", true);
  auto username = fields.text("username", true);
  user.name = fields.text("name", false);
  user.avatar_url = fields.text("avatar_url", false);
  user.commit_email = fields.text("commit_email", false);
  if (!fields.ok() || !id || !username) return std::nullopt;
  user.id = *id;
  user.username = std::move(*username);
  return user;
}

Result<GitLabUser> request_gitlab_user(const GitLabApi& api, std::string_view token,
                                       const std::vector<std::string>& segments) {
  GitLabRequest request;
  request.segments = segments;
  return request_gitlab_record(api, token, request, decode_gitlab_user);
}

Result<GitLabUser> fetch_gitlab_user(const GitLabApi& api, std::string_view token) {
  auto user = request_gitlab_user(api, token, {"user"});
  if (!user) return user;
  if (user.value().avatar_url && !is_allowed_gitlab_avatar(*user.value().avatar_url)) user.value().avatar_url.reset();
  return user;
}

bool is_allowed_gitlab_avatar(std::string_view url) {
  auto parsed = net::parse_absolute_url(url);
  if (!parsed || parsed->scheme != "https") return false;
  if (parsed->host != kGitLabHost && parsed->host != kGitLabAvatarHost) return false;
  return !parsed->has_user_info && parsed->effective_port == 443 && parsed->path.starts_with('/') &&
         !parsed->has_fragment;
}

Json gitlab_account_json(const GitLabUser& user) {
  Json account = Json::object();
  account["id"] = user.id;
  account["username"] = user.username;
  account["name"] = optional_json(user.name);
  account["avatarUrl"] = optional_json(user.avatar_url);
  account["commitEmail"] = optional_json(user.commit_email);
  return account;
}

}  // namespace tw::gitlab
