// What a new repository's creators (a clone, a local repository) share: the message for a
// destination folder that cannot be listed and the top-level folder Git reports.
#pragma once

#include <string>
#include <system_error>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

// The message for a destination folder that cannot be listed.
std::string destination_read_error(const std::error_code& error);

// The top-level folder Git reports for `folder`.
Result<std::string> resolve_created_repository_root(const std::string& folder, GitRunner& git);

}  // namespace tw::git
