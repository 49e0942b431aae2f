// What a Git command line writes in the repository it runs in, told from its arguments alone:
// the work tree's files, the index, HEAD, other references and the configuration, the stash,
// Git's state files of a merge, rebase, cherry-pick or revert, or a linked worktree taken away.
// New objects are not counted (they change nothing anybody sees), nor is a repository a run
// creates (`init`, `clone`) or the user's own configuration (`config --global`). A subcommand
// not known here counts as writing everything.
//
// The command a run serves declares what it writes in its row (command/command.h, `Writes`):
// allowed_by() gives what that declaration lets a run write, so a run can be held to it
// (served_command.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "command/command.h"

namespace tw::git {

using GitWrites = std::uint8_t;
inline constexpr GitWrites kWritesFiles = 1 << 0;  // the work tree's files
inline constexpr GitWrites kWritesIndex = 1 << 1;  // the index
inline constexpr GitWrites kWritesHead = 1 << 2;   // HEAD, ORIG_HEAD and the branch HEAD names
inline constexpr GitWrites kWritesRefs = 1
                                         << 3;  // other references (branches, tags, remote branches), the configuration
inline constexpr GitWrites kWritesStash = 1 << 4;  // the stash reference and its log
inline constexpr GitWrites kWritesState =
    1 << 5;  // Git's state files of an operation under way (MERGE_HEAD, rebase-merge, ...)
inline constexpr GitWrites kWritesRemoval = 1 << 6;  // a linked worktree removed (or pruned)

inline constexpr GitWrites kWritesEverything =
    kWritesFiles | kWritesIndex | kWritesHead | kWritesRefs | kWritesStash | kWritesState | kWritesRemoval;

// What the Git command line `args` (the arguments after the program, Git's own options first)
// writes.
GitWrites git_writes(const std::vector<std::string>& args);

// What a command whose row declares `writes` may have Git write.
GitWrites allowed_by(Writes writes);

// The written things named in Spanish-free words for a test's message ("the index, HEAD").
std::string describe_writes(GitWrites writes);

}  // namespace tw::git
