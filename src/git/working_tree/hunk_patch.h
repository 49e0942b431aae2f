// One hunk, or a few lines of it, applied to the index (staging and unstaging) or taken
// back out of the work tree (discarding). The interface builds the patch: a file header
// and one hunk, exactly as `git diff` printed them (carriage returns and "\ No newline at
// end of file" markers included). Git applies a patch whole or not at all.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"
#include "git/working_tree/staging.h"

namespace tw::git {

Status validate_hunk_patch(std::string_view patch);

// In a repository root already resolved (the dispatcher's repository argument); the target's
// folder is unused.
// Index only: forward stages the hunk, `reverse` unstages it.
Status apply_file_hunk(const std::string& root, const FileTarget& target, const std::string& patch, bool reverse,
                       GitRunner& git);
// Work tree only: removes the hunk's change from the file.
Status discard_file_hunk(const std::string& root, const FileTarget& target, const std::string& patch, GitRunner& git);

}  // namespace tw::git
