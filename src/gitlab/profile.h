// The avatar and profile page of a GitLab user named by numeric id (commit authors with a
// GitLab no-reply address).
#pragma once

#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "gitlab/services.h"

namespace tw::gitlab {

// 1 to 20 ASCII digits, fitting 64 bits, not zero (leading zeros allowed).
bool is_valid_gitlab_user_id(std::string_view user_id);
// 2 to 255 characters of ASCII letters, digits, ".", "_" and "-", and not "..".
bool is_valid_gitlab_username(std::string_view username);

// Null (no sign-in, no API read scope, nothing usable), {avatarUrl, profileUrl}, or a sentence.
Result<Json> get_gitlab_user_profile(const GitLabServices& services, std::string_view user_id);

}  // namespace tw::gitlab
