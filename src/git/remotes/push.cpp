#include "git/remotes/push.h"

#include <vector>

#include "core/text.h"
#include "git/branch_checks.h"
#include "git/branches/tags.h"
#include "git/remotes/provider_credentials.h"
#include "git/remotes/push_destination.h"
#include "git/remotes/remote_lookup.h"
#include "git/remotes/remote_urls.h"
#include "git/validators.h"

namespace tw::git {
namespace {

std::string guillemets(std::string_view name) { return "«" + std::string(name) + "»"; }

Result<std::string> tag_push_refspec(std::string_view root, std::string_view tag, GitRunner& git) {
  if (auto checked = validate_tag_name(root, tag, git); !checked) return checked.err();
  const std::string ref = "refs/tags/" + std::string(tag);
  if (!git_succeeds(git, root, {"show-ref", "--verify", "--quiet", ref}))
    return Err(ErrKind::NotFound, "El tag local " + guillemets(tag) + " ya no existe.");
  return ref + ":" + ref;
}

}  // namespace

GitArgs push_command() { return {"push", "--no-follow-tags", "--recurse-submodules=no"}; }

Result<std::string> require_current_branch(std::string_view root, GitRunner& git) {
  auto output = run_git(git, root, {"branch", "--show-current"});
  if (!output) return output.err();
  std::string branch = trim(output.value());
  if (branch.empty()) return Err(ErrKind::Validation, "Necesitas estar en una rama activa para fusionar.");
  return branch;
}

Result<std::optional<EnvPairs>> push_credentials(std::string_view root, std::string_view remote, GitRunner& git) {
  if (auto checked = validate_remote_name(root, remote, git); !checked) return checked.err();
  if (auto present = require_remote(root, remote, git); !present) return present.err();
  auto urls = read_remote_urls(root, remote, RemoteSide::Push, git);
  if (!urls) return urls.err();
  if (urls.value().empty())
    return Err(ErrKind::Validation, "El remoto " + guillemets(remote) + " no tiene una URL de Push.");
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
  progress.remote(to.remote, 1);
  GitArgs args = push_command();
  args.insert(args.end(), {"--end-of-options", to.remote, to.refspec});
  return progress.finish(run_transfer(git, root, std::move(args), credentials.value()));
}

Result<std::string> publish_branch_with_env(std::string_view root, const PublishRequest& request,
                                            const std::optional<EnvPairs>& credentials, GitRunner& git) {
  if (auto checked = validate_remote_name(root, request.remote, git); !checked) return checked.err();
  if (auto checked = validate_branch_name(root, request.branch, git); !checked) return checked.err();
  if (auto present = require_remote(root, request.remote, git); !present) return present.err();
  auto local = local_branch_exists(root, request.branch, git);
  if (!local) return local.err();
  if (!local.value()) return Err(ErrKind::NotFound, "La rama local " + guillemets(request.branch) + " no existe.");
  // Full reference names: a branch called "+topic" is never read as a forced push, and a
  // tag of the branch's name is never pushed in its place.
  const std::string source = "refs/heads/" + request.branch;
  GitArgs args = push_command();
  if (request.upstream) {
    auto upstream = validate_remote_branch(root, *request.upstream, git);
    if (!upstream) return upstream.err();
    if (upstream.value().first != request.remote)
      return Err(ErrKind::Validation, "El upstream " + guillemets(*request.upstream) + " pertenece a otro remoto.");
    args.insert(args.end(), {"--end-of-options", request.remote, source + ":refs/heads/" + upstream.value().second});
  } else {
    // Both sides named: a remote.<r>.push mapping never sends it under another name.
    args.insert(args.end(), {"--set-upstream", "--end-of-options", request.remote, source + ":" + source});
  }
  return run_transfer(git, root, std::move(args), credentials);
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
  auto refspec = tag_push_refspec(root, tag, git);
  if (!refspec) return progress.finish(Result<std::string>(refspec.err()));
  progress.remote(remote, 1);
  GitArgs args = push_command();
  args.insert(args.end(), {"--end-of-options", std::string(remote), refspec.value()});
  return progress.finish(run_transfer(git, root, std::move(args), credentials.value()));
}

}  // namespace tw::git
