// How a merge or rebase stands that Git stopped and still keeps in progress. Unmerged index
// entries make a conflict for the user to resolve. A stop without any is either Git's rerere
// having staged a resolution it recorded before (`rerere.enabled` with `rerere.autoUpdate`),
// which waits for the user to review and continue, or a refusal (a hook or the signing program
// refusing the commit, a file in the way), which is undone (refused_operations.h).
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git::operations {

enum class StopKind { Conflicts, ResolvedByRerere, Refused };

// The kind of the stop Git reported with `failure` for the operation in progress in `folder`.
// A status that cannot be read counts as conflicts: Git's state is then kept for the user.
StopKind stop_kind(std::string_view folder, const Err& failure, GitRunner& git);

// Git's lines in `standard_error` telling that rerere staged a recorded resolution
// ("Staged 'a.txt' using previous resolution."), joined by line feeds; empty when none.
std::string rerere_staged_lines(std::string_view standard_error);

}  // namespace tw::git::operations
