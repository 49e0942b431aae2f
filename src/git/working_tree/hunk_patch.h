// One hunk, or a few lines of it, applied to the index (staging and unstaging) or taken
// back out of the work tree (discarding). The interface builds the patch: a file header
// and one hunk, exactly as `git diff` printed them (carriage returns and "\ No newline at
// end of file" markers included). Git applies a patch whole or not at all.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "git/working_tree/staging.h"

namespace tw::git {

Status validate_hunk_patch(std::string_view patch);

// Index only: forward stages the hunk, `reverse` unstages it.
Status apply_file_hunk(const FileTarget& target, const std::string& patch, bool reverse);
// Work tree only: removes the hunk's change from the file.
Status discard_file_hunk(const FileTarget& target, const std::string& patch);
// The same, in a repository root already resolved (the dispatcher's repository argument);
// the target's folder is unused.
Status apply_file_hunk_at(const std::string& root, const FileTarget& target, const std::string& patch, bool reverse);
Status discard_file_hunk_at(const std::string& root, const FileTarget& target, const std::string& patch);

}  // namespace tw::git
