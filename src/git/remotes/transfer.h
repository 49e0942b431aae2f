// What every network transfer (fetch, pull, push) shares: no short time limit, the
// submodule settings of runs that carry a stored sign-in, and the progress events the
// interface follows while a transfer runs.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "git/runner.h"

namespace tw::git {

// A transfer over a slow link may take long; it is never cut after the local limit.
inline constexpr std::chrono::hours kTransferTimeLimit{24};

// The event sent while a transfer command runs.
inline constexpr std::string_view kTransferProgressEvent = "remote-transfer-progress";

// Where progress payloads go (the command sends them to the pages as events); may be empty.
using ProgressSink = std::function<void(const Json& payload)>;

// Sends {repoPath, action, phase, remote, step, steps} payloads for one command:
// phase "started" (steps = how many remotes or pushes follow), "remote" before each
// remote's transfer (step counts from 1), then "finished" or "failed".
class TransferProgress {
 public:
  TransferProgress(ProgressSink sink, std::string root, std::string action);
  void started(std::size_t steps);
  void remote(std::string_view name, std::size_t step);
  // The command's result passes through; its success or failure is announced.
  template <class T>
  Result<T> finish(Result<T> result) {
    send(result ? "finished" : "failed", std::nullopt, 0);
    return result;
  }

 private:
  void send(std::string_view phase, std::optional<std::string_view> remote, std::size_t step);
  ProgressSink sink_;
  std::string root_;
  std::string action_;
  std::size_t steps_ = 0;
};

// The call of one transfer run in `root`: the extra pairs of a stored sign-in (which also turn
// off submodule recursion, so a submodule's server never sees the sign-in), no short limit.
GitCall transfer_call(std::string_view root, GitArgs args, const std::optional<EnvPairs>& credentials);

// One transfer run (transfer_call), Git's output trimmed.
Result<std::string> run_transfer(GitRunner& git, std::string_view root, GitArgs args,
                                 const std::optional<EnvPairs>& credentials);

}  // namespace tw::git
