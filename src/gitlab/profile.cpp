/*
 * Looks up a GitLab user by numeric id and answers a small JSON object with an avatar address and
 * a profile address, each checked before it is handed on. The id is checked first, then the
 * session and its scopes, and only then is GitLab asked. A missing session or scope answers null
 * instead of an error, so a caller can treat it as having nothing to show.
 */
#include "gitlab/profile.h"

#include "core/text.h"
#include "gitlab/user.h"

namespace tw::gitlab {

bool is_valid_gitlab_user_id(std::string_view user_id) {
  if (user_id.empty() || user_id.size() > 20) return false;
  for (char c : user_id)
    if (c < '0' || c > '9') return false;
  // The length limit does not bound the value: 20 digits can spell 99999999999999999999, above the
  // 64-bit maximum of 18446744073709551615.
  auto value = parse_u64(user_id);
  return value && *value != 0;
}

bool is_valid_gitlab_username(std::string_view username) {
  if (username.size() < 2 || username.size() > 255 || username == "..") return false;
  for (char c : username) {
    const bool allowed =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

Result<Json> get_gitlab_user_profile(const GitLabServices& services, std::string_view user_id) {
  if (!is_valid_gitlab_user_id(user_id))
    return Err(ErrKind::Validation, "El identificador del usuario de GitLab no es válido.");
  auto session = gitlab_session(services);
  if (!session) return session.err();
  if (!session.value()) return Json(nullptr);
  const credentials::StoredGitLabCredential& signed_in = *session.value();
  if (!has_scope(signed_in, "api") && !has_scope(signed_in, "read_api")) return Json(nullptr);
  auto user = request_gitlab_user(services.api, signed_in.access_token, {"users", std::string(user_id)});
  if (!user) return user.err();
  Json profile = Json::object();
  const GitLabUser& found = user.value();
  profile["avatarUrl"] =
      found.avatar_url && is_allowed_gitlab_avatar(*found.avatar_url) ? Json(*found.avatar_url) : Json(nullptr);
  // The username goes into the address unescaped, so a name outside the allowed characters gives
  // null here.
  profile["profileUrl"] = is_valid_gitlab_username(found.username)
                              ? Json("https://" + std::string(kGitLabHost) + "/" + found.username)
                              : Json(nullptr);
  if (profile["avatarUrl"].is_null() && profile["profileUrl"].is_null()) return Json(nullptr);
  return profile;
}

}  // namespace tw::gitlab
