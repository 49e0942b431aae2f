// Looking a remote up by name in a repository's `git remote -v` list.
#pragma once

#include <string_view>

#include "core/result.h"
#include "git/remotes.h"
#include "git/runner.h"

namespace tw::git {

// True only for a remote of exactly that name (bytes compared); Git's message when the
// listing fails.
Result<bool> remote_exists(std::string_view root, std::string_view name, GitRunner& git);

// The listed remote of exactly that name (its URLs masked as the list shows them), or
// "No se encontró el remoto Git `{}`.".
Result<GitRemote> find_remote_by_name(std::string_view root, std::string_view name, GitRunner& git);

// "El remoto «{}» no existe." unless a remote of exactly that name is listed.
Status require_remote(std::string_view root, std::string_view name, GitRunner& git);

}  // namespace tw::git
