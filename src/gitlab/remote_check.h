// Which addresses count as the GitLab service's own: HTTPS remotes (clone, listing, fetch
// credentials) and project pages answered by project creation.
#pragma once

#include <string_view>

namespace tw::gitlab {

// https, the GitLab host exactly (as the parser lower-cases it), port 443, no user
// information, a path longer than "/", no query and no fragment. No trimming.
bool is_gitlab_remote(std::string_view url);

// The same rules for a project's web page (a path of at least two characters).
bool is_gitlab_web_url(std::string_view url);

}  // namespace tw::gitlab
