#include "git/remotes/pull.h"

#include <optional>

#include "background/keyed_turn.h"
#include "core/text.h"

namespace tw::git {
namespace {

// The commit HEAD names; none on a branch without commits.
std::optional<std::string> head_commit(std::string_view root, GitRunner& git) {
  auto hash = run_git(git, root, {"rev-parse", "--verify", "--quiet", "--end-of-options", "HEAD^{commit}"});
  if (!hash) return std::nullopt;
  return trim(hash.value());
}

}  // namespace

Json to_json(const PullOutcome& outcome) {
  Json out = Json::object();
  out["output"] = outcome.output;
  out["integrated"] = outcome.integrated;
  return out;
}

Result<PullOutcome> pull_repository(std::string_view root, TransferProgress& progress, GitRunner& git) {
  progress.started(1);
  {
    OutOfTurn network;
    auto fetched = run_transfer(git, root, {"fetch"}, std::nullopt);
    if (!fetched) return progress.finish(Result<PullOutcome>(fetched.err()));
  }
  const std::optional<std::string> before = head_commit(root, git);
  // A large checkout may take long too: the transfer's limit, not a local run's.
  auto merged = run_transfer(git, root, {"merge", "--ff-only", "--no-autostash", "@{upstream}"}, std::nullopt);
  if (!merged) return progress.finish(Result<PullOutcome>(merged.err()));
  PullOutcome outcome{std::move(merged).value(), head_commit(root, git) != before};
  return progress.finish(Result<PullOutcome>(std::move(outcome)));
}

}  // namespace tw::git
