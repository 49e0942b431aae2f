/*
 * Builds and runs the pushes of the current branch, a named branch and a single tag. The entry
 * points settle the credentials and refspec, put the order in a PushOrder, have push_arguments
 * check it and turn it into Git arguments, and hand those to run_push. A failure at any of these
 * steps returns before Git pushes. Functions that take a TransferProgress call started first and
 * pass each result, good or bad, through finish.
 */
#include "git/remotes/push.h"

#include <vector>

#include "core/text.h"
#include "git/branch_checks.h"
#include "git/branches/tags.h"
#include "git/hook_trace.h"
#include "git/operations/operation_run.h"
#include "git/remotes/own_repository.h"
#include "git/remotes/provider_credentials.h"
#include "git/remotes/push_destination.h"
#include "git/remotes/remote_lookup.h"
#include "git/remotes/remote_urls.h"
#include "git/validators.h"

namespace tw::git {
namespace {

std::string guillemets(std::string_view name) { return "«" + std::string(name) + "»"; }

// Tag "v1" becomes "refs/tags/v1:refs/tags/v1"; with both sides in full, a branch also called "v1"
// cannot be taken for it.
Result<std::string> tag_push_refspec(std::string_view root, std::string_view tag, GitRunner& git) {
  if (auto checked = validate_tag_name(root, tag, git); !checked) return checked.err();
  const std::string ref = "refs/tags/" + std::string(tag);
  if (!git_succeeds(git, root, {"show-ref", "--verify", "--quiet", ref}))
    return Err(ErrKind::NotFound, "El tag local " + guillemets(tag) + " ya no existe.");
  return ref + ":" + ref;
}

// A push into the repository itself, whatever it sends (a branch to its upstream, a branch to
// publish, a rewritten history, a tag, the deletion of a branch), is told in one sentence: the
// remote is this repository. The branch may well have an upstream there; what is wrong is the
// remote.
std::string own_repository_refusal(std::string_view remote) {
  return "El remoto " + guillemets(remote) + " es este mismo repositorio.";
}

}  // namespace

Result<GitArgs> push_arguments(std::string_view root, const PushOrder& order, GitRunner& git) {
  if (auto present = require_remote(root, order.remote, git); !present) return present.err();
  // The presence check has to come first: remote_is_this_repository answers false when the
  // remote's URLs cannot be read, so a missing remote would pass this test.
  if (remote_is_this_repository(root, order.remote, git))
    return Err(ErrKind::Validation, own_repository_refusal(order.remote));
  GitArgs args = {"push", "--no-follow-tags", "--recurse-submodules=no"};
  args.insert(args.end(), order.options.begin(), order.options.end());
  // Git reads nothing after --end-of-options as an option, so the order's own options must already
  // be in the list by now.
  args.insert(args.end(), {"--end-of-options", order.remote});
  args.insert(args.end(), order.refspecs.begin(), order.refspecs.end());
  return args;
}

Result<std::string> run_push(GitRunner& git, std::string_view root, GitArgs args,
                             const std::optional<EnvPairs>& credentials, std::chrono::milliseconds time_limit) {
  const HookTrace trace;
  GitCall call = transfer_call(root, std::move(args), credentials);
  call.time_limit = time_limit;
  // Appended, so whatever transfer_call put in the environment stays. The trace must outlive the
  // run, because failed_hook is asked only afterwards.
  for (auto& pair : trace.environment()) call.env.push_back(std::move(pair));
  auto pushed = operations::run_operation(git, call);
  if (pushed.result) return trim_git_output(std::move(pushed.result));
  const Err& failure = pushed.result.err();
  // Git says nothing of its own hook: the trace tells that the hook ended the push, and the
  // hook's standard output, which Git passes on to its own, stays with the detail.
  if (!failure.from_git || !trace.failed_hook("pre-push")) return failure;
  std::string detail = pushed.output;
  // Output "a" with errors "b" gives "a\nb"; when either is empty the other stands alone, without
  // a stray newline.
  if (const std::string errors = trim(failure.git_stderr); !errors.empty())
    detail += (detail.empty() ? "" : "\n") + errors;
  return failure.explained("El hook pre-push rechazó el Push.", detail);
}

Result<std::string> require_current_branch(std::string_view root, GitRunner& git) {
  auto output = run_git(git, root, {"branch", "--show-current"});
  if (!output) return output.err();
  std::string branch = trim(output.value());
  // On a detached HEAD the command succeeds and prints nothing, so empty text, not a Git error,
  // marks this case.
  if (branch.empty()) return Err(ErrKind::Validation, "Necesitas estar en una rama activa para fusionar.");
  return branch;
}

Result<std::optional<EnvPairs>> push_credentials(std::string_view root, std::string_view remote, GitRunner& git) {
  if (auto checked = validate_remote_name(root, remote, git); !checked) return checked.err();
  if (auto present = require_remote(root, remote, git); !present) return present.err();
  auto urls = read_remote_urls(root, remote, RemoteSide::Push, git);
  if (!urls) return urls.err();
  // Keeps the promise push_environment relies on: it is handed at least one URL.
  if (urls.value().empty())
    return Err(ErrKind::Validation, "El remoto " + guillemets(remote) + " no tiene una URL de Push.");
  // One Git run serves all the push URLs with a single environment, so one URL that is not plain
  // rules out the stored sign-in for the whole remote: with the second of three failing, the
  // provider is not asked and Git's own credentials apply.
  for (const std::string& url : urls.value())
    if (!url_is_plain_for_credentials(url)) return std::optional<EnvPairs>{};
  return provider_credentials().push_environment(urls.value());
}

Result<std::string> push_repository(std::string_view root, TransferProgress& progress, GitRunner& git) {
  progress.started(1);
  auto destination = current_push_destination(root, git);
  if (!destination) return progress.finish(Result<std::string>(destination.err()));
  const PushDestination& to = destination.value();
  auto credentials = push_credentials(root, to.remote, git);
  if (!credentials) return progress.finish(Result<std::string>(credentials.err()));
  auto args = push_arguments(root, PushOrder{to.remote, {}, {to.refspec}}, git);
  if (!args) return progress.finish(Result<std::string>(args.err()));
  // Reported only once the destination, credentials and arguments have all been accepted, so a
  // push refused earlier never names a remote as under way.
  progress.remote(to.remote, 1);
  return progress.finish(run_push(git, root, std::move(args).value(), credentials.value()));
}

Result<std::string> publish_branch_with_env(std::string_view root, const PublishRequest& request,
                                            const std::optional<EnvPairs>& credentials, GitRunner& git) {
  // The credentials come from the caller, so nothing here assumes that push_credentials has
  // already checked this remote.
  if (auto checked = validate_remote_name(root, request.remote, git); !checked) return checked.err();
  if (auto checked = validate_branch_name(root, request.branch, git); !checked) return checked.err();
  if (auto present = require_remote(root, request.remote, git); !present) return present.err();
  auto local = local_branch_exists(root, request.branch, git);
  if (!local) return local.err();
  if (!local.value()) return Err(ErrKind::NotFound, "La rama local " + guillemets(request.branch) + " no existe.");
  // Full reference names: a branch called "+topic" is never read as a forced push, and a
  // tag of the branch's name is never pushed in its place.
  const std::string source = "refs/heads/" + request.branch;
  PushOrder order{request.remote, {}, {}};
  if (request.upstream) {
    auto upstream = validate_remote_branch(root, *request.upstream, git);
    if (!upstream) return upstream.err();
    // The push goes to request.remote whatever the upstream says, so an upstream on another remote
    // would have its branch name written on the wrong one.
    if (upstream.value().first != request.remote)
      return Err(ErrKind::Validation, "El upstream " + guillemets(*request.upstream) + " pertenece a otro remoto.");
    // Branch "topic" with upstream branch "dev" on this remote sends
    // "refs/heads/topic:refs/heads/dev". Only the other case adds --set-upstream.
    order.refspecs = {source + ":refs/heads/" + upstream.value().second};
  } else {
    // Both sides named: a remote.<r>.push mapping never sends it under another name.
    order.options = {"--set-upstream"};
    order.refspecs = {source + ":" + source};
  }
  auto args = push_arguments(root, order, git);
  if (!args) return args.err();
  return run_push(git, root, std::move(args).value(), credentials);
}

Result<std::string> publish_branch(std::string_view root, const PublishRequest& request, TransferProgress& progress,
                                   GitRunner& git) {
  progress.started(1);
  auto credentials = push_credentials(root, request.remote, git);
  if (!credentials) return progress.finish(Result<std::string>(credentials.err()));
  progress.remote(request.remote, 1);
  return progress.finish(publish_branch_with_env(root, request, credentials.value(), git));
}

Result<std::string> push_tag_remote(std::string_view root, std::string_view remote, std::string_view tag,
                                    TransferProgress& progress, GitRunner& git) {
  progress.started(1);
  auto credentials = push_credentials(root, remote, git);
  if (!credentials) return progress.finish(Result<std::string>(credentials.err()));
  // Looked up after the credentials, so when both the remote and the tag are missing, the remote's
  // error is the one returned.
  auto refspec = tag_push_refspec(root, tag, git);
  if (!refspec) return progress.finish(Result<std::string>(refspec.err()));
  // The order carries no options and the refspec no "+", so Git refuses to replace a remote tag of
  // that name that points elsewhere.
  auto args = push_arguments(root, PushOrder{std::string(remote), {}, {refspec.value()}}, git);
  if (!args) return progress.finish(Result<std::string>(args.err()));
  progress.remote(remote, 1);
  return progress.finish(run_push(git, root, std::move(args).value(), credentials.value()));
}

}  // namespace tw::git
