// What the user did in a work tree while an operation stood stopped there (a rebase, a merge, a
// cherry-pick or a revert waiting on conflicts, an "edit" step): files staged, changed or edited
// since Git stopped. Git's own ways out reset the work tree and the index and take that work with
// them: `git rebase --abort` and `--skip` every tracked file, staged or not; `git merge --abort`,
// `git cherry-pick --abort` and `git reset --merge` every file whose staged content differs from
// where they go back to. Before Git runs, what of that Git cannot be shown to have written is
// copied, whole and flushed to disk, into a folder of the repository's set-aside folder
// (set_aside.h) that the answer names; the originals stay until Git takes them, so that a process
// killed before Git ran leaves both.
//
// Git wrote, and its reset may take: a file as HEAD has it, as the reset leaves it (its target),
// as a further tree the caller knows Git wrote (the staged result of a stranded merge), and, while
// the index holds the stop's conflicts, as the stop's merge left it (AUTO_MERGE, conflict markers
// included). Everything else at those paths is kept: a staged new file, a staged change, an edit
// (staged or not), a conflict's resolution. A staged version that the work tree no longer holds
// is written out too, beside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "git/operations/set_aside.h"
#include "git/runner.h"

namespace tw::git::operations {

// How Git's way out resets the work tree.
enum class WayOutReset {
  Hard,   // every tracked file that differs from the target, staged or not
  Merge,  // the files whose staged content differs from the target, with their work tree
};

struct StoppedWork {
  WayOutReset reset = WayOutReset::Hard;
  // The commit Git goes back to: "HEAD" or a full hash.
  std::string target = "HEAD";
  // Trees Git is known to have written at the stop besides HEAD and AUTO_MERGE (full hashes).
  std::vector<std::string> written_trees;
  // The operation's word ("rebase", "merge", "cherry-pick", "revert"), which names the folder,
  // and the way out in the user's words ("abortar el rebase", "omitir el paso").
  std::string word;
  std::string way_out;
};

// The user's work copied aside before a way out runs Git.
class KeptStopWork {
 public:
  // The sentence naming the folder and what it holds; "" when nothing was kept.
  const std::string& notice() const { return notice_; }
  // The folder and the paths in it; none when nothing was kept.
  std::optional<SetAsideFiles> files() const;

  // After Git refused: every copy whose original is still there as it was copied (and every
  // staged version the index still holds) goes, and the folder with them. What Git changed
  // meanwhile stays, and the answer is then the sentence naming it; "" when nothing stays.
  std::string drop(GitRunner& git);

 private:
  friend Result<KeptStopWork> keep_stopped_work(std::string_view, const StoppedWork&, GitRunner&);
  // A staged version written out: its path in the work tree, in the folder, and its object.
  struct Staged {
    std::string path;
    std::string where;
    std::string blob;
  };

  std::string work_tree_;
  std::optional<SetAside> aside_;
  std::vector<Staged> staged_;
  std::string notice_;
};

// Copies what the user did since the stop at the work tree `folder` (the gate passed: no Git at
// work, no lock left) before `stopped.way_out` runs Git. Nothing is copied, and the answer is an
// empty KeptStopWork, when Git would take nothing of the user's. A copy that cannot be made leaves
// nothing behind and is the refusal (kind io), with nothing changed.
Result<KeptStopWork> keep_stopped_work(std::string_view folder, const StoppedWork& stopped, GitRunner& git);

// Git's refusal `failure` of the way out `kept` was made for: the copies of what Git left as it
// was go (KeptStopWork::drop), and the refusal names what stays.
Err refused_after_keeping(const Err& failure, KeptStopWork& kept, GitRunner& git);

// Git's `output` of the way out `kept` was made for, the notice first on a line of its own.
std::string output_after_keeping(const KeptStopWork& kept, std::string output);

}  // namespace tw::git::operations
