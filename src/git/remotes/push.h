// Sending local work: the push of the current branch to its upstream, the publish of a
// named branch, and the push of one tag. Each names exactly the refspec it sends, and asks
// the provider seam whether the remote's push URLs get a stored sign-in before Git runs.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "git/remotes/transfer.h"
#include "git/runner.h"

namespace tw::git {

// What one push sends: where (a remote's name), the options that shape it (--delete,
// --set-upstream, a lease) and the refspecs, in full reference names.
struct PushOrder {
  std::string remote;
  GitArgs options;
  std::vector<std::string> refspecs;
};

// The Git arguments of a push, and the only place one is built, so that every Git run that
// writes to a remote passes its checks: the remote must be one of the repository's remotes
// ("El remoto «{}» no existe.") and must not be the repository itself (own_repository.h), where
// a push would write the repository's own branches and tags: refused with kind validation and
// "El remoto «{}» es este mismo repositorio.", whatever the push sends. The arguments are
// "push" with the options every push carries (it sends the refspecs it names and nothing else,
// neither the tags push.followTags would add nor the submodules push.recurseSubmodules would
// push first), the order's own options, then the remote and the refspecs after the end of the
// options.
Result<GitArgs> push_arguments(std::string_view root, const PushOrder& order, GitRunner& git);

// Runs a push whose arguments push_arguments built, as a transfer (transfer_call) with the given
// time limit; Git's output trimmed. A push Git's pre-push hook refused answers "El hook pre-push
// rechazó el Push." with what was written (the hook's standard output, then Git's standard
// error with the hook's) as its detail.
Result<std::string> run_push(GitRunner& git, std::string_view root, GitArgs args,
                             const std::optional<EnvPairs>& credentials,
                             std::chrono::milliseconds time_limit = kTransferTimeLimit);

// The branch checked out in the root, or "Necesitas estar en una rama activa para
// fusionar." on a detached HEAD.
Result<std::string> require_current_branch(std::string_view root, GitRunner& git);

// The credential environment for pushing to `remote`: the remote's name and presence and
// its push URLs are checked first; none means Git's own credentials.
Result<std::optional<EnvPairs>> push_credentials(std::string_view root, std::string_view remote, GitRunner& git);

// Pushes the current branch where current_push_destination says (its upstream), with the
// remote's sign-in when it gets one; Git's trimmed output.
Result<std::string> push_repository(std::string_view root, TransferProgress& progress, GitRunner& git);

struct PublishRequest {
  std::string remote;
  std::string branch;
  std::optional<std::string> upstream;  // "remote/branch" on that remote; none: same name, upstream set
};

// The checks and the push of a publish, with the given credentials (none: Git's own).
Result<std::string> publish_branch_with_env(std::string_view root, const PublishRequest& request,
                                            const std::optional<EnvPairs>& credentials, GitRunner& git);

Result<std::string> publish_branch(std::string_view root, const PublishRequest& request, TransferProgress& progress,
                                   GitRunner& git);

// Pushes refs/tags/<tag> to the same name on the remote; "El tag local «{}» ya no existe."
// when the tag is gone.
Result<std::string> push_tag_remote(std::string_view root, std::string_view remote, std::string_view tag,
                                    TransferProgress& progress, GitRunner& git);

}  // namespace tw::git
