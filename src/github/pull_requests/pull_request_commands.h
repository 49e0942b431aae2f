// The bodies of the pull-request commands with the GitHub API as a parameter (the command
// rows pass the public API; tests pass a server on 127.0.0.1). Each one checks its
// arguments, then reads the access token, then sends one request and answers the decoded
// record in its interface form, or one Spanish message. A failed check reads no sign-in and
// sends nothing. Every call blocks; the commands run it in their runtime task.
#pragma once

#include <cstdint>
#include <string>

#include "core/json.h"
#include "core/result.h"
#include "github/api.h"
#include "github/pull_requests/requests.h"

namespace tw::github {

inline constexpr std::string_view kSignInToCreate = "Conecta tu cuenta de GitHub antes de crear el Pull Request.";
inline constexpr std::string_view kSignInToContinue = "Conecta tu cuenta de GitHub antes de continuar.";

Result<Json> create_pull_request(const GitHubApi& api, const CreatePullRequestArgs& args);
Result<Json> get_pull_request(const GitHubApi& api, const std::string& owner, const std::string& repository,
                              std::uint64_t number);
Result<Json> list_pull_requests(const GitHubApi& api, const std::string& owner, const std::string& repository,
                                const std::string& state);
Result<Json> list_review_comments(const GitHubApi& api, const std::string& owner, const std::string& repository,
                                  std::uint64_t number);
Result<Json> list_issue_comments(const GitHubApi& api, const std::string& owner, const std::string& repository,
                                 std::uint64_t number);
Result<Json> list_check_runs(const GitHubApi& api, const std::string& owner, const std::string& repository,
                             const std::string& commit_sha);

}  // namespace tw::github
