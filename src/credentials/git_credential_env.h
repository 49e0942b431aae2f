// The environment that lets one Git run authenticate to a GitLab or Bitbucket HTTPS remote
// with the connected account: Git asks this executable (in its askpass mode) for the
// password, never prompts on a terminal, and for the provider's own host ignores the user's
// credential helpers and uses a fixed user name. Nothing is written to a Git configuration
// file, a remote URL or a command line, and the settings do not reach any other host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::credentials {

// Nine pairs in a fixed order (see the .cpp for each).
Result<git::EnvPairs> gitlab_askpass_env();
// `auth_type` of the stored Bitbucket sign-in: "oauth" exactly selects the OAuth user name.
Result<git::EnvPairs> bitbucket_askpass_env(std::string_view auth_type);

enum class AskpassTarget { GitLab, Bitbucket };

// The pairs for an executable path already read (none: it could not be read).
Result<git::EnvPairs> askpass_env_for(AskpassTarget target, const std::optional<std::string>& executable,
                                      std::string_view auth_type = {});

// The fixed user name Git is given for the provider's host (and the askpass helper answers).
std::string askpass_user_name(AskpassTarget target, std::string_view auth_type);

// The full path of the running executable, or none.
std::optional<std::string> running_executable_path();

}  // namespace tw::credentials
