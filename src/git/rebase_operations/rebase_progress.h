// Where Git stands in a running rebase: the commit it is applying and how many steps it has
// done of how many. Read from Git's REBASE_HEAD and its done and remaining lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "git/rebase_operations/rebase_records.h"
#include "git/runner.h"

namespace tw::git::rebases {

// The steps of a done or remaining list: lines (LF-separated, a CR before the LF dropped, a
// last line without LF counted) that are neither blank nor comments ("#"), saturating.
std::uint32_t count_rebase_steps(std::string_view text);

// Refreshes `currentCommit`, `appliedCommits` and `totalCommits` from the rebase running in
// `folder` (the workspace or a temporary worktree); a value Git does not offer is absent.
// The step Git stopped at is in the done list already and is counted once. Never fails and
// changes nothing on disk.
void update_rebase_progress(RebaseOperation& operation, std::string_view folder, GitRunner& git);

}  // namespace tw::git::rebases
