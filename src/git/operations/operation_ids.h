// Names and times of merge, rebase, cherry-pick and revert operations. An operation identifier is the kind's word
// followed by the time in Unix milliseconds, the process id and a per-kind counter, all joined
// by "-", so it holds only ASCII letters, digits and "-", and no two made by one process are
// equal. The repository identifier is repository_id (git/operation_files.h).
#pragma once

#include <cstdint>
#include <string>

namespace tw::git::operations {

// "merge-{millis}-{pid}-{counter}".
std::string new_merge_operation_id();
// "rebase-{millis}-{pid}-{counter}".
std::string new_rebase_operation_id();
// "pick-{millis}-{pid}-{counter}", for a cherry-pick or a revert.
std::string new_pick_operation_id();

// Milliseconds since 1970-01-01 00:00 UTC; 0 when the clock reads an earlier time.
std::uint64_t unix_millis_now();

}  // namespace tw::git::operations
