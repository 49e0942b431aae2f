/*
 * Finds the avatar and profile page of a commit's author by going from the local repository to its
 * Bitbucket remote, and from there to the commit on the API. The cheap local checks come first,
 * and the request is sent only with a full hash, a usable remote and a stored sign-in. Both links
 * then pass their own address check before they are answered.
 */
#include "bitbucket/commit_author.h"

#include <optional>
#include <vector>

#include "bitbucket/api_records.h"
#include "bitbucket/remote_checks.h"
#include "credentials/session_refresh.h"
#include "git/remotes.h"
#include "git/validators.h"

namespace tw::bitbucket {
namespace {

// Exactly 40 hexadecimal digits in either case; an abbreviated hash such as "a1b2c3d" is refused.
bool full_hash(std::string_view hash) {
  if (hash.size() != 40) return false;
  for (char c : hash)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// "origin" when it is a Bitbucket HTTPS remote, else the first one that is.
const git::GitRemote* chosen_remote(const std::vector<git::GitRemote>& remotes) {
  // Two passes, so that origin wins even when another Bitbucket remote is listed before it. The
  // pointer returned refers into the caller's vector, which must outlive it.
  for (const git::GitRemote& remote : remotes)
    if (remote.name == "origin" && is_bitbucket_https_remote(remote.fetch_url)) return &remote;
  for (const git::GitRemote& remote : remotes)
    if (is_bitbucket_https_remote(remote.fetch_url)) return &remote;
  return nullptr;
}

}  // namespace

Result<Json> bitbucket_commit_author_profile(const Service& service, const std::string& repo_path,
                                             const std::string& commit_hash, git::GitRunner& git) {
  if (!full_hash(commit_hash)) return Err(ErrKind::Validation, std::string(kBadCommitHash));
  auto root = git::resolve_repository_root(repo_path, git);
  if (!root) return root.err();
  auto remotes = git::read_remotes(root.value(), git);
  if (!remotes) return remotes.err();
  const git::GitRemote* remote = chosen_remote(remotes.value());
  if (remote == nullptr) return Json(nullptr);
  auto repository = remote_repository(remote->fetch_url);
  if (!repository) return Json(nullptr);

  auto session = credentials::get_bitbucket_session(*service.store);
  if (!session) return session.err();
  // Being signed out is not an error here: there is simply no profile to show.
  if (!session.value()) return Json(nullptr);
  auto commit = get_decoded(service, *session.value(),
                            {"repositories", repository->workspace, repository->repository, "commit", commit_hash}, {},
                            decode_commit);
  if (!commit) return commit.err();

  std::optional<std::string> avatar;
  std::optional<std::string> profile;
  // Each link stands alone, so a missing or refused avatar does not discard a good profile
  // address.
  if (const auto& user = commit.value().author_user; user && user->links) {
    if (auto href = link_href(user->links->avatar); href && is_allowed_bitbucket_avatar(*href)) avatar = href;
    if (auto href = link_href(user->links->html); href && is_allowed_bitbucket_profile_url(*href)) profile = href;
  }
  // With one link left the object is still answered, with null for the other; with none the whole
  // answer is null.
  if (!avatar && !profile) return Json(nullptr);
  Json out = Json::object();
  out["avatarUrl"] = optional_json(avatar);
  out["profileUrl"] = optional_json(profile);
  return out;
}

}  // namespace tw::bitbucket
