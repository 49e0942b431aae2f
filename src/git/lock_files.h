// Git's own lock files (index.lock, HEAD.lock, packed-refs.lock, a branch's ".lock", ...) left
// in a repository: which one refused a run, whether anybody still holds it, whether it was left
// by a Git this application started and that was killed, and its removal once all of that is
// checked again. A lock a live process holds is never removed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

// The lock file Git names in "Unable to create '<path>.lock': File exists.", as written.
std::optional<std::string> refused_lock_file(std::string_view standard_error);

// How the user reads a lock file's path: from the repository's ".git" folder on
// (".git/index.lock", ".git/refs/heads/main.lock"), else relative to `top`, else whole.
std::string lock_display_name(std::string_view lock_path, std::string_view top);

// Whether a live process keeps the lock open or a live Git works in one of `folders`.
bool lock_is_held(const std::string& lock_path, const std::vector<std::string>& folders);

// The same for a lock that refused a run in `folder`: the work tree holding the lock's ".git"
// folder and `folder` are where its Git would be.
bool lock_is_held_near(const std::string& lock_path, std::string_view folder);

// Whether the lock file Git named as `lock_path` (absolute, or relative to `folder`, where its
// run was) is still there and nobody holds it. A lock its holder removes (a `git status` run
// beside us takes index.lock for a moment) while the holders are looked for reads as held by
// nobody, its open file being a deleted one by then: it is looked for again afterwards.
bool lock_left_behind_near(std::string_view lock_path, std::string_view folder);

// The sentence of a refusal by the lock file `name`, which a process holds or not.
std::string lock_refusal_sentence(std::string_view name, bool held);

// The failure of a run in `folder` refused by a lock: kind Locked, the sentence above (Git's own
// text stays in the failure's detail). Git names the lock it could not create; a `git stash`
// that met an index.lock says nothing at all, so a failure of kind Git with no words, or with
// words about the index, is also a refusal by the index.lock of `folder`'s worktree when that
// file is there. Any other failure comes back unchanged.
Err lock_refusal(const Err& failure, std::string_view folder);

struct LockFile {
  std::string path;  // absolute
  std::string name;  // as lock_display_name gives it
  bool held = false;
  // Nobody holds it and a Git this application started in the repository, since before the
  // lock was last written, was killed or lost the process that waited for it.
  bool left_by_us = false;
};

// The lock files in the git folders of the repository at `folder` (its own and the shared one:
// their top level, every linked worktree's top level and the references below "refs"). With
// none left, the journal's records of the repository's interrupted runs are dropped.
Result<std::vector<LockFile>> find_lock_files(std::string_view folder, GitRunner& git);

// Which of a worktree's lock files a run takes.
enum class LockSet : std::uint8_t {
  Index,       // the index's
  Stash,       // the stash reference's, its log's and packed-refs' (dropping the last stash deletes it)
  References,  // HEAD's, the configuration's, packed-refs' and every reference's
  All,         // everything of the worktree's: the above, the "*_HEAD" files, Git's state files
};

// Refuses (kind Locked, the sentence above) while a lock file a Git left, which nobody holds,
// stands where a run in the worktree whose top is `folder`, taking the locks `set` names, would
// take one: in its own git folder (the index, HEAD, ORIG_HEAD, MERGE_HEAD, CHERRY_PICK_HEAD,
// REBASE_HEAD and the other "*_HEAD" files, its own references, the state of a rebase, merge or
// cherry-pick under way) and in the folder all worktrees share (packed-refs, the configuration, branches,
// tags, remote branches, the stash). Other worktrees' own files are left out. A lock a live
// process holds is that process's for a moment (a `git status` refreshing the index, a program of
// the user's): a run meets it, and waits for it where that is safe (lock_retry.h), and a Git that
// writes there is refused as a Git at work before (operations/git_at_work.h). Runs no Git.
Status refuse_left_locks(std::string_view folder, LockSet set);

// Removes the lock file `name` (as find_lock_files names it) after finding it again, left by us
// and held by nobody; then forgets the repository's interrupted runs once no lock is left.
Status remove_stale_lock(std::string_view folder, std::string_view name, GitRunner& git);

}  // namespace tw::git
