// The Bitbucket account behind a commit's author: its avatar and profile page, for a
// repository whose remote is on Bitbucket. Null whenever there is nothing that may be
// looked up; an error only for a bad hash, a failed Git run or a failed request.
#pragma once

#include <string>

#include "bitbucket/api.h"
#include "core/json.h"
#include "core/result.h"
#include "git/runner.h"

namespace tw::bitbucket {

inline constexpr std::string_view kBadCommitHash = "El SHA del commit de Bitbucket no es válido.";

// {avatarUrl, profileUrl} or null.
Result<Json> bitbucket_commit_author_profile(const Service& service, const std::string& repo_path,
                                             const std::string& commit_hash, git::GitRunner& git);

}  // namespace tw::bitbucket
