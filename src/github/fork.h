// Forking a repository into the connected account or one of its organisations.
#pragma once

#include <optional>
#include <string>

#include "core/json.h"
#include "core/result.h"
#include "github/api.h"

namespace tw::github {

// POST repos/{owner}/{repository}/forks, with {"organization"} only when a non-blank
// organisation is given (trimmed); answers the fork's repository record.
Result<Json> fork_repository(const GitHubApi& api, const std::string& owner, const std::string& repository,
                             const std::optional<std::string>& organization);

}  // namespace tw::github
