// Copies of the repository's index file kept beside it while a folder action runs: the
// temporary index of a folder stash, and the snapshot that puts the index back when a
// folder discard fails half way.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

// Absolute path of the repository's index file.
Result<std::string> repository_index_path(std::string_view root, GitRunner& git);

// Creates "tarnwick-folder-index-{pid}-{nanoseconds}" beside the index (refusing an
// existing file) and copies the index into it. Answers the copy's path.
Result<std::string> copy_index_beside(const std::string& index_path);

// After a step that failed with `failure`, replaces the index with a copy made earlier (an
// atomic rename). Answers the failure as it was (its kind and Git's output kept), its message
// naming the undo's failure too when the index could not be put back (the copy is then removed).
Err put_index_back(const std::string& copy_path, const std::string& index_path, const Err& failure);

void remove_index_copy(const std::string& copy_path);

}  // namespace tw::git
