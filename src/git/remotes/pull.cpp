#include "git/remotes/pull.h"

#include <optional>

#include "background/keyed_turn.h"

namespace tw::git {

Result<std::string> pull_repository(std::string_view root, TransferProgress& progress, GitRunner& git) {
  progress.started(1);
  {
    OutOfTurn network;
    auto fetched = run_transfer(git, root, {"fetch"}, std::nullopt);
    if (!fetched) return progress.finish(fetched);
  }
  // A large checkout may take long too: the transfer's limit, not a local run's.
  return progress.finish(run_transfer(git, root, {"merge", "--ff-only", "@{upstream}"}, std::nullopt));
}

}  // namespace tw::git
