// What the connected account can reach: its repositories and organisations, a repository's
// branches and default branch, and the catalogues of the repository creation form. Each
// call reads the token once, before any request; owner and repository are checked first.
#pragma once

#include <string>

#include "core/json.h"
#include "core/result.h"
#include "github/api.h"

namespace tw::github {

inline constexpr std::string_view kConnectToContinue = "Conecta tu cuenta de GitHub antes de continuar.";

// Up to 10 pages of the account's repositories, most recently updated first.
Result<Json> list_repositories(const GitHubApi& api);
// Up to 10 pages of the account's organisations: [{login, avatarUrl}].
Result<Json> list_organizations(const GitHubApi& api);
// Up to 10 pages of branch names, in GitHub's order.
Result<Json> list_branches(const GitHubApi& api, const std::string& owner, const std::string& repository);
// {defaultBranch}
Result<Json> get_repository(const GitHubApi& api, const std::string& owner, const std::string& repository);
// {gitignoreTemplates: [name], licenses: [{key, name}]}
Result<Json> list_repository_creation_options(const GitHubApi& api);

}  // namespace tw::github
