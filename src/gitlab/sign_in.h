// Connecting, reporting and removing the GitLab account: GitLab's completion of the shared
// sign-in flow (token lifetime, scopes, the right to create projects, the account lookup and
// the storing), the status check and the disconnect.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/json.h"
#include "core/result.h"
#include "credentials/session_refresh.h"
#include "gitlab/auth_state.h"
#include "gitlab/services.h"
#include "oauth_broker/sign_in_flow.h"

namespace tw::gitlab {

inline constexpr std::uint64_t kGitLabMinLifetime = 60;
inline constexpr std::uint64_t kGitLabMaxLifetime = 86'400;
inline constexpr std::uint64_t kGitLabAssumedLifetime = 7'200;

// The access token's lifetime from the broker's expiresIn: raised to 60, lowered to 86,400,
// 7,200 when none was sent.
std::uint64_t gitlab_token_lifetime(const std::optional<std::uint64_t>& expires_in);

// True exactly when the scope list holds "api".
bool gitlab_can_create_projects(const std::vector<std::string>& scopes);

// GitLab's completion of a sign-in: builds the stored sign-in, looks the account up with the
// new token and answers {user, canCreateProjects} with the step that stores the sign-in
// (refused when the account was disconnected since the completion began).
oauth_broker::CompleteSignIn gitlab_complete_sign_in(const GitLabServices& services,
                                                     std::function<std::uint64_t()> now = credentials::unix_now);

// {configured, account, canCreateProjects, error}; fails only when the store cannot be read.
Result<Json> gitlab_auth_status(const GitLabServices& services);

// Ends the flow with this identifier (any flow when none is given).
Status clear_gitlab_auth_flow(GitLabAuthState& state, const std::optional<std::string>& flow_id);

// Ends any flow under way, then removes every stored GitLab entry; nothing stored is success.
Status gitlab_auth_disconnect(GitLabAuthState& state, const GitLabServices& services);

}  // namespace tw::gitlab
