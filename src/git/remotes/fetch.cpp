#include "git/remotes/fetch.h"

#include <optional>
#include <vector>

#include "git/branch_checks.h"
#include "git/remotes.h"
#include "git/remotes/provider_credentials.h"
#include "git/remotes/remote_lookup.h"
#include "git/remotes/remote_urls.h"

namespace tw::git {
namespace {

// The remote as listed now (it may have gone since the first listing), then the provider's
// answer for it. A URL that could mislead a host check never gets a sign-in.
CredentialEnvironment fetch_credentials(std::string_view root, std::string_view name, GitRunner& git) {
  auto remote = find_remote_by_name(root, name, git);
  if (!remote) return remote.err();
  if (!url_is_plain_for_credentials(remote.value().fetch_url)) return std::optional<EnvPairs>{};
  return provider_credentials().fetch_environment(remote.value());
}

Result<std::string> fetch_remote(std::string_view root, const std::string& name,
                                 const std::optional<EnvPairs>& credentials, GitRunner& git) {
  if (auto checked = validate_remote_name(root, name, git); !checked) return checked.err();
  GitArgs args = {"fetch", "--prune"};
  if (credentials) args.emplace_back("--no-recurse-submodules");
  args.insert(args.end(), {"--end-of-options", name});
  return run_transfer(git, root, std::move(args), credentials);
}

struct FailedFetch {
  std::string remote;
  Err error;
};

// "«a»", "«a» y «b»", "«a», «b» y «c»".
std::string spanish_list(const std::vector<FailedFetch>& failed) {
  std::string out;
  for (std::size_t i = 0; i < failed.size(); ++i) {
    if (i > 0) out += i + 1 == failed.size() ? " y " : ", ";
    out += "«" + failed[i].remote + "»";
  }
  return out;
}

// With several remotes, the failures are named together, each with its own reason, and what
// Git wrote for each is the detail; the first failure's kind stays, so the interface reads it as
// it reads a single one.
Err fetch_failures(const std::vector<FailedFetch>& failed, std::size_t remotes) {
  if (remotes == 1) return failed.front().error;
  std::string text = "Falló el Fetch de " + spanish_list(failed);
  text += failed.size() < remotes ? "; los demás remotos se obtuvieron." : ".";
  std::string told;
  for (const FailedFetch& one : failed) {
    text += "\n«" + one.remote + "»: " + one.error.message;
    told += (told.empty() ? "«" : "\n«") + one.remote + "»: " + one.error.original_text();
  }
  return failed.front().error.explained(std::move(text), std::move(told));
}

}  // namespace

Result<std::string> fetch_repository(std::string_view root, TransferProgress& progress, GitRunner& git) {
  auto remotes = read_remotes(root, git);
  if (!remotes) return progress.finish(Result<std::string>(remotes.err()));
  progress.started(remotes.value().size());
  std::string joined;
  std::vector<FailedFetch> failed;
  std::size_t step = 0;
  for (const GitRemote& remote : remotes.value()) {
    progress.remote(remote.name, ++step);
    // A sign-in that cannot be used stops the fetch: the user signs in again first.
    auto credentials = fetch_credentials(root, remote.name, git);
    if (!credentials) return progress.finish(Result<std::string>(credentials.err()));
    // A remote that cannot be fetched keeps none of the others from being fetched.
    auto output = fetch_remote(root, remote.name, credentials.value(), git);
    if (!output) {
      failed.push_back({remote.name, output.err()});
      continue;
    }
    if (output.value().empty()) continue;
    if (!joined.empty()) joined += '\n';
    joined += output.value();
  }
  if (!failed.empty()) return progress.finish(Result<std::string>(fetch_failures(failed, remotes.value().size())));
  return progress.finish(Result<std::string>(std::move(joined)));
}

}  // namespace tw::git
