// What keeps a way back to an operation's start from running: the user's own edits of files the
// operation staged. `git reset --merge` resets the index and the files whose staged content
// differs from the start, and refuses the whole reset rather than lose a change made to such a
// file since it was staged. Those files are found before Git runs, so the refusal can name them
// in the user's words and point at the way out that keeps them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git::operations {

// The paths a diff of Git's plumbing (`args`, listing names only, NUL-terminated) names, sorted.
Result<std::vector<std::string>> changed_paths(std::string_view root, GitArgs args, GitRunner& git);

// The files at `root` whose staged content differs from `start` (a commit's full hash or HEAD)
// and that were changed in the work tree since they were staged, or written again where a
// deletion was staged: those `git reset --merge <start>` refuses over. A conflicted file is not
// one (the abort takes its resolution back, as its confirmation says). Sorted; none when the
// reset would go through.
Result<std::vector<std::string>> edits_over_staged(std::string_view root, std::string_view start, GitRunner& git);

// Refuses the abort of `operation` ("merge", "revert", "cherry-pick") that resets to `start` while
// edits_over_staged names files (kind WouldOverwrite, nothing written): the sentence names them,
// says how to go on, and ends with `otherwise` (", o …", the way out that keeps them; may be empty).
Status refuse_edits_over_staged(std::string_view root, std::string_view start, std::string_view operation,
                                std::string_view otherwise, GitRunner& git);

}  // namespace tw::git::operations
