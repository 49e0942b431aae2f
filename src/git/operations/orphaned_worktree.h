// The temporary worktree of an operation whose repository folder is gone: Git cannot remove it
// any more (its records went with the repository), so the cleanup deletes the folder itself.
#pragma once

#include <string>

#include "core/result.h"

namespace tw::git::operations {

// Deletes `folder`, already checked as the operation's own place in the data folder
// (owned_worktree), with everything in it, links removed as links; then the repository's
// folder above it when that is left empty. A missing folder is no failure.
Status remove_orphaned_worktree(const std::string& folder);

}  // namespace tw::git::operations
