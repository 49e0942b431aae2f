/*
 * Builds and runs the Git calls of a transfer and reports their progress to a sink.
 * TransferProgress keeps the step total given to started and repeats it in each later payload, so
 * started has to come first.
 */
#include "git/remotes/transfer.h"

namespace tw::git {

TransferProgress::TransferProgress(ProgressSink sink, std::string root, std::string action)
    : sink_(std::move(sink)), root_(std::move(root)), action_(std::move(action)) {}

void TransferProgress::started(std::size_t steps) {
  steps_ = steps;
  send("started", std::nullopt, 0);
}

void TransferProgress::remote(std::string_view name, std::size_t step) { send("remote", name, step); }

void TransferProgress::send(std::string_view phase, std::optional<std::string_view> remote, std::size_t step) {
  // Without a sink no payload is built.
  if (!sink_) return;
  Json payload = Json::object();
  payload["repoPath"] = root_;
  payload["action"] = action_;
  payload["phase"] = std::string(phase);
  payload["remote"] = remote ? Json(std::string(*remote)) : Json(nullptr);
  payload["step"] = step;
  payload["steps"] = steps_;
  sink_(payload);
}

GitCall transfer_call(std::string_view root, GitArgs args, const std::optional<EnvPairs>& credentials) {
  GitCall call{std::string(root), std::move(args), {}, std::nullopt, kTransferTimeLimit};
  if (credentials) {
    // Git reads -c only ahead of the subcommand, hence the insertion at the front: "fetch origin"
    // becomes "-c submodule.recurse=false fetch origin".
    call.args.insert(call.args.begin(), {"-c", "submodule.recurse=false"});
    call.env = *credentials;
  }
  return call;
}

Result<std::string> run_transfer(GitRunner& git, std::string_view root, GitArgs args,
                                 const std::optional<EnvPairs>& credentials) {
  return trim_git_output(run_git(git, transfer_call(root, std::move(args), credentials)));
}

}  // namespace tw::git
