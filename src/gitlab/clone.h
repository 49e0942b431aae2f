// Cloning a GitLab project over HTTPS with the stored sign-in: the URL and the sign-in are
// checked, then the shared clone worker runs Git with the askpass environment, so Git asks
// this executable for the token instead of the user.
#pragma once

#include <string>

#include "core/result.h"
#include "git/clone/clone_job.h"
#include "git/runner.h"
#include "gitlab/services.h"

namespace tw::gitlab {

// The new repository's top-level folder, or one sentence. The URL is checked before the
// sign-in is read; Git gets exactly the URL that was checked.
Result<std::string> gitlab_clone_repository(const GitLabServices& services, const git::CloneRequest& request,
                                            git::GitRunner& git);

}  // namespace tw::gitlab
