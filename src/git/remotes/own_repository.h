// Whether a remote is the repository itself: a push URL that Git's local transport opens
// (local_address.h: a path, "~/" or "~user/" paths, a file:// URL) and that leads to this
// repository's folder, its .git, a link to either, "<folder>.git", one of its linked
// worktrees, or a Git folder whose reference folders are links into this repository's. A push
// there writes the repository's own branches and tags, as a push to "." would.
#pragma once

#include <string_view>

#include "git/runner.h"

namespace tw::git {

// True when one of the remote's push URLs (as Git reads them, insteadOf rules applied) opens
// the repository of `root` (the same common Git folder) or a repository whose references live
// in that folder (its refs, refs/heads or refs/tags folder, or one below them, is a link
// into it). A remote Git cannot list, a URL
// of another transport or a path that is no repository counts as another repository.
bool remote_is_this_repository(std::string_view root, std::string_view remote, GitRunner& git);

}  // namespace tw::git
