// Where Push sends the current branch. Git's own choice (push.default, remote.<r>.push,
// push.autoSetupRemote) is never asked: the push names its one refspec.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

struct PushDestination {
  std::string branch;   // the current branch
  std::string remote;   // a remote name
  std::string refspec;  // "refs/heads/<branch>:refs/heads/<remote branch>"
};

// The current branch and where it goes:
// - the remote is branch.<b>.pushRemote, else remote.pushDefault, else the upstream's
//   remote (branch.<b>.remote); an empty value counts as unset;
// - on the upstream's remote the branch updates its upstream (branch.<b>.merge), whatever
//   its name there;
// - on another remote (a fork pushed to, a repository pulled from) it goes to the branch's
//   own name, as Git does for such a triangular set-up.
// "Necesitas estar en una rama activa para hacer Push." on a detached HEAD; "La rama «{}»
// no tiene upstream. Publícala para enviarla a un remoto." without branch.<b>.remote and
// branch.<b>.merge, and when the remote chosen is "." (an upstream that is another local
// branch, which a push would move): such a branch is published, never pushed. A remote that is
// this repository itself is refused by push_arguments (push.h).
Result<PushDestination> current_push_destination(std::string_view root, GitRunner& git);

}  // namespace tw::git
