/*
 * Connects, reports and disconnects the GitHub account on top of the shared sign-in flow. A poll
 * passes in GitHub's completion, which looks up the account and hands back a deferred store step
 * tied to the credential epoch read at its start. That epoch is what lets a disconnect win over a
 * sign-in still under way.
 */
#include "github/sign_in.h"

#include "credentials/store_epoch.h"
#include "credentials/stored_sign_ins.h"
#include "github/access_token.h"
#include "github/account_record.h"

namespace tw::github {
namespace {

using oauth_broker::OAuthProvider;
constexpr auto kProvider = credentials::CredentialProvider::GitHub;

}  // namespace

oauth_broker::CompleteSignIn complete_github_sign_in(const GitHubApi& api) {
  // The returned function holds its own copy of api, since it may be called after the caller's
  // reference has ended.
  return [api](const oauth_broker::OAuthTokens& tokens) -> Result<oauth_broker::CompletedSignIn> {
    // Read before the lookup: a disconnect from here on keeps this sign-in from being stored.
    const std::uint64_t epoch = credentials::credential_epoch(kProvider);
    credentials::StoredGitHubCredential credential = credential_from_tokens(tokens, api.now());
    // The lookup proves the new token works before anything can be stored; if it fails, its error
    // ends the completion and no store step exists.
    auto user = fetch_github_user(api, credential.access_token);
    if (!user) return user.err();
    oauth_broker::CompletedSignIn done;
    done.user = account_json(user.value());
    // Runs later than this body, so api, epoch and credential are captured by copy. The inner
    // lambda may use references because it is handed straight to save_if_current.
    done.store = [api, epoch, credential] {
      return credentials::save_if_current(
          kProvider, epoch, [&] { return credentials::save_github_credential(credential, api.secrets()); });
    };
    return done;
  };
}

Result<Json> begin_github_sign_in(GitHubAuthState& state, const std::string& flow_id,
                                  const oauth_broker::FlowBroker& broker) {
  return oauth_broker::begin_sign_in(state, OAuthProvider::GitHub, flow_id, broker);
}

Result<Json> poll_github_sign_in(GitHubAuthState& state, const GitHubApi& api, const std::string& flow_id,
                                 const oauth_broker::FlowBroker& broker) {
  // Making the completion reads no epoch yet; that happens when the flow calls it with tokens.
  return oauth_broker::poll_sign_in(state, OAuthProvider::GitHub, flow_id, complete_github_sign_in(api), broker);
}

Result<Json> cancel_github_sign_in(GitHubAuthState& state, const std::string& flow_id) {
  Status cleared = oauth_broker::clear_sign_in_flow(state, OAuthProvider::GitHub, flow_id);
  if (!cleared) return cleared.err();
  return Json(nullptr);
}

Result<Json> disconnect_github(GitHubAuthState& state, const GitHubApi& api) {
  // With no flow id given, whichever flow is there is cleared. This comes first, and if it fails
  // the stored sign-in is left untouched.
  Status cleared = oauth_broker::clear_sign_in_flow(state, OAuthProvider::GitHub, std::nullopt);
  if (!cleared) return cleared.err();
  // The delete bumps the GitHub epoch, so a renewal or poll still in flight stores nothing.
  Status deleted = credentials::delete_stored_github_credential(api.secrets());
  if (!deleted) return deleted.err();
  return Json(nullptr);
}

Result<Json> github_auth_status(const GitHubApi& api) {
  // Three outcomes: an error from reading or renewing the token, no stored sign-in (JSON null, not
  // an error), or a token to look the account up with.
  auto token = github_access_token(api);
  if (!token) return token.err();
  if (!token.value()) return Json(nullptr);
  auto user = fetch_github_user(api, *token.value());
  if (!user) return user.err();
  return account_json(user.value());
}

}  // namespace tw::github
