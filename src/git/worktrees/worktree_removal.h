// Removing a secondary worktree, and what its removal would lose: the commits that only its
// HEAD holds, which no ref keeps once the worktree is gone, and the files of its folder that
// Git ignores, which `git worktree remove` deletes without asking.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

struct WorktreeRemovalCheck {
  std::string head;                        // the worktree's HEAD commit; empty when it has none
  std::uint64_t lost_commits = 0;          // reachable from `head` and from no branch or tag
  std::vector<std::string> ignored_files;  // relative to the worktree; a wholly ignored folder as "dir/"
};

// Keys head, lostCommits, lostCommitsMessage (the refusal of remove_worktree, or null when
// nothing would be lost) and ignoredFiles.
Json to_json(const WorktreeRemovalCheck& check);

// The refusal of a removal that would lose `count` commits of the HEAD `head`.
std::string lost_commits_message(std::uint64_t count, std::string_view head);

// Commits reachable from `head` that no local branch, remote-tracking branch or tag reaches.
Result<std::uint64_t> count_commits_only_at(std::string_view root, std::string_view head, GitRunner& git);

// The files and folders of the work tree at `folder` that Git ignores, as Git names them.
Result<std::vector<std::string>> list_ignored_files(std::string_view folder, GitRunner& git);

// Refuses a worktree folder with local changes, untracked files or an operation Git is
// stopped in.
Status ensure_worktree_removable(std::string_view folder, GitRunner& git);

// What removing the registered secondary worktree at `path` would lose, after the checks of
// remove_worktree that need no status of its files.
Result<WorktreeRemovalCheck> inspect_worktree_removal(std::string_view root, std::string_view path, GitRunner& git);

// Removes the registered secondary worktree at `path`, never by force, and never while its
// HEAD holds commits that no branch or tag keeps. The one exception is a worktree that a killed
// `git worktree add` left locked and half made (unfinished_worktree.h): Git removes it with its
// lock, and its check answers no commits and no ignored files.
Result<std::string> remove_worktree(std::string_view root, std::string_view path, GitRunner& git);

}  // namespace tw::git
