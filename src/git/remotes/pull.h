// The fast-forward pull of the current branch.
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "git/remotes/transfer.h"
#include "git/runner.h"

namespace tw::git {

// What a pull did: Git's output, trimmed, and whether HEAD moved (anything was integrated).
// The second is read from the branch itself, never from Git's words, which list file names.
struct PullOutcome {
  std::string output;
  bool integrated = false;
};

// {"output", "integrated"}.
Json to_json(const PullOutcome& outcome);

// What `git pull --ff-only` does, with Git's own credentials, in two runs: `git fetch` of the
// branch's remote, out of the repository's write turn (it touches no index or work tree, so
// local writes go on while the remote answers), then `git merge --ff-only @{upstream}` in the
// turn. The merge never stashes local changes, whatever merge.autoStash says: a change in the
// way is refused (kind WouldOverwrite, naming the files) and left as it was. A branch that
// diverged from its upstream is refused (kind Diverged) with the steps the window offers to
// integrate them. The first failure ends the pull, Git's text as its detail.
Result<PullOutcome> pull_repository(std::string_view root, TransferProgress& progress, GitRunner& git);

}  // namespace tw::git
