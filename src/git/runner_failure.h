// What kind of failure a finished Git run was, read once from its exit code and standard error
// (Git runs with LC_ALL=C.UTF-8, so its messages are the English ones matched here). Every
// failed run the runner maps carries this kind, and no caller or screen reads Git's words again.
//
// A conflict is never read from words: only a caller that found unmerged entries says so.
#pragma once

#include <string_view>

#include "core/result.h"

namespace tw::git {

// The kind of a run that exited with `exit_code` (not 0) after writing `standard_error`;
// ErrKind::Git when nothing more specific is recognised.
ErrKind classify_git_failure(int exit_code, std::string_view standard_error);

}  // namespace tw::git
