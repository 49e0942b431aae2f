// The token a command works with: the access token, or the command's own sentence when no
// GitHub sign-in is stored (the message of the store or the renewal otherwise).
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "github/access_token.h"

namespace tw::github {

inline Result<std::string> require_access_token(const GitHubApi& api, std::string_view not_connected) {
  auto token = github_access_token(api);
  if (!token) return token.err();
  if (!token.value()) return Err(ErrKind::Authentication, std::string(not_connected));
  return std::move(*token.value());
}

}  // namespace tw::github
