// Which Git operation a folder is in the middle of, read from Git's own state. The probes
// never fail: any Git failure reads as "not in progress".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw::git {

// "merge", "rebase" or none.
std::optional<std::string> merge_or_rebase_in_progress(std::string_view folder);
// "merge", "rebase", "cherry-pick", "revert" or none.
std::optional<std::string> detect_operation_in_progress(std::string_view folder);

}  // namespace tw::git
