// Checks on the texts a pull-request command is given, made before the stored sign-in is read
// and before any request: branch names, titles, list filters and commit identifiers (the
// owner and repository pair has its check beside the client).
#pragma once

#include <string_view>

#include "core/result.h"
#include "github/repository_path.h"  // validate_github_repository_path

namespace tw::github {

// Not empty, no white space at either end, at most 255 bytes, no leading "-", neither ".."
// nor "//", and none of the control characters or * : ? [ \ ^ ~. The message names the
// branch by its label: "La rama {label} no es válida.".
Status validate_github_branch_name(std::string_view name, std::string_view label);

// The title of a new pull request after trimming: 1 to 256 characters (not bytes).
Status validate_pull_request_title(std::string_view trimmed_title);

// The state filter of a listing: exactly "open", "closed" or "all".
Status validate_pull_request_state(std::string_view state);

// A full commit identifier: exactly 40 or 64 hexadecimal digits of either case.
Status validate_commit_sha(std::string_view sha);

}  // namespace tw::github
