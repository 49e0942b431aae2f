// Removing a secondary worktree, and what its removal would lose: the commits that only its
// HEAD and its HEAD's reflog hold, which no ref keeps once the worktree is gone, and the files
// of its folder that Git ignores, which `git worktree remove` deletes without asking.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

// What only a worktree's HEAD and its HEAD's reflog reach, beyond every local branch,
// remote-tracking branch and tag.
struct LostCommits {
  std::uint64_t count = 0;
  std::string keep_at;  // where one branch keeps them: the HEAD when it holds some, else the newest; empty when none
};

struct WorktreeRemovalCheck {
  std::string head;                        // the worktree's HEAD commit; empty when it has none
  LostCommits lost;                        // what its removal would leave reachable from nothing
  std::vector<std::string> ignored_files;  // relative to the worktree; a wholly ignored folder as "dir/"
};

// Keys head, keepAt (null when nothing would be lost), lostCommits, lostCommitsMessage (the
// refusal of remove_worktree, or null when nothing would be lost) and ignoredFiles.
Json to_json(const WorktreeRemovalCheck& check);

// The refusal of a removal that would lose `lost`, for the worktree whose HEAD is `head`.
std::string lost_commits_message(const LostCommits& lost, std::string_view head);

// Commits reachable from `head` or from a commit the worktree at `folder` recorded in its
// HEAD's reflog, that no local branch, remote-tracking branch or tag reaches. `head` may be
// empty (a worktree without a HEAD commit).
Result<LostCommits> commits_only_in_worktree(std::string_view root, std::string_view folder, std::string_view head,
                                             GitRunner& git);

// The files and folders of the work tree at `folder` that Git ignores, as Git names them.
Result<std::vector<std::string>> list_ignored_files(std::string_view folder, GitRunner& git);

// Refuses a worktree folder with local changes, untracked files or an operation Git is
// stopped in.
Status ensure_worktree_removable(std::string_view folder, GitRunner& git);

// What removing the registered secondary worktree at `path` would lose, after the checks of
// remove_worktree that need no status of its files.
Result<WorktreeRemovalCheck> inspect_worktree_removal(std::string_view root, std::string_view path, GitRunner& git);

// Removes the registered secondary worktree at `path`, never by force, and never while its
// HEAD or its HEAD's reflog holds commits that no branch or tag keeps. The one exception is a worktree that a killed
// `git worktree add` left locked and half made (unfinished_worktree.h): Git removes it with its
// lock, and its check answers no commits and no ignored files.
Result<std::string> remove_worktree(std::string_view root, std::string_view path, GitRunner& git);

}  // namespace tw::git
