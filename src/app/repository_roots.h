// The repository argument's resolution: the top-level folder of the work tree the argument
// names, with the same refusals as git::resolve_repository_root. Resolutions are remembered
// by the argument's exact text, and a remembered one is answered only after checking that
// the folders it rests on are still the ones it was made from; anything that moved sends
// the text through Git again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw {

// Resolves the argument text, answering from the shared memory when it still holds.
Result<std::string> resolve_repository_argument(std::string_view text, git::GitRunner& git);

// How many resolutions are remembered now.
std::size_t remembered_repository_roots();

// How many resolutions are remembered at most; the oldest one goes first.
inline constexpr std::size_t kRememberedRepositoryRoots = 64;

}  // namespace tw
