// The inputs of a clone as the user typed them: the repository URL or path, and the name of
// the new folder. Each check answers one fixed sentence before Git runs.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace tw::git {

// The URL trimmed, when Git may be given it: not blank, not shaped like an option, without a
// backslash or a control character, and without a second "@" in its host part (where a
// credential helper and Git could read different hosts), and reached through an allowed
// transport (git/remotes/remote_urls.h). The text returned is the exact
// text Git receives.
Result<std::string> check_clone_url(std::string_view url);

// The folder name trimmed, when it names one folder on any common file system.
Result<std::string> check_clone_folder_name(std::string_view name);

}  // namespace tw::git
