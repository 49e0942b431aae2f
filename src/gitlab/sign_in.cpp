/*
 * Completes a GitLab sign-in, reports the state of the connected account and disconnects it.
 * Completion turns the broker's tokens into a credential and looks up the account, but leaves the
 * saving to a step that the shared flow runs later. That step compares the credential epoch noted
 * at the start, which is how a disconnect in between wins. The status check reads the store first
 * and then asks GitLab, turning failures after that first read into an answer with an error text.
 */
#include "gitlab/sign_in.h"

#include <algorithm>
#include <limits>

#include "credentials/store_epoch.h"
#include "credentials/stored_sign_ins.h"
#include "gitlab/user.h"
#include "oauth_broker/broker_url.h"

namespace tw::gitlab {
namespace {

using credentials::StoredGitLabCredential;

// Adds without wrapping round. The limit is compared with max - b, which cannot underflow, so for
// a = max - 10 and b = 60 the test holds and the result is max. A wrapped sum would make a new
// token look long expired.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

Json status_answer(bool configured, Json account, bool can_create, Json error) {
  Json out = Json::object();
  out["configured"] = configured;
  out["account"] = std::move(account);
  out["canCreateProjects"] = can_create;
  out["error"] = std::move(error);
  return out;
}

}  // namespace

// An expires_in of 30 gives 60, 3,600 stays as it is and 100,000 gives 86,400. A missing value is
// not clamped but replaced by the assumed lifetime.
std::uint64_t gitlab_token_lifetime(const std::optional<std::uint64_t>& expires_in) {
  return expires_in ? std::clamp(*expires_in, kGitLabMinLifetime, kGitLabMaxLifetime) : kGitLabAssumedLifetime;
}

bool gitlab_can_create_projects(const std::vector<std::string>& scopes) {
  return std::find(scopes.begin(), scopes.end(), "api") != scopes.end();
}

oauth_broker::CompleteSignIn gitlab_complete_sign_in(const GitLabServices& services,
                                                     std::function<std::uint64_t()> now) {
  return [services,
          now = std::move(now)](const oauth_broker::OAuthTokens& tokens) -> Result<oauth_broker::CompletedSignIn> {
    // A disconnect from here on must win over this sign-in.
    const std::uint64_t epoch = credentials::credential_epoch(credentials::CredentialProvider::GitLab);
    const std::uint64_t lifetime = gitlab_token_lifetime(tokens.expires_in);
    std::vector<std::string> scopes = credentials::parse_gitlab_scopes(tokens.scope);
    // This has to be read before the scopes are moved into the credential below.
    const bool can_create = gitlab_can_create_projects(scopes);
    StoredGitLabCredential credential{tokens.access_token, tokens.refresh_token, saturating_add(now(), lifetime),
                                      std::move(scopes)};
    // The account is looked up before the saving step is built, so a token that GitLab does not
    // accept is never stored.
    auto user = fetch_gitlab_user(services.api, credential.access_token);
    if (!user) return user.err();
    oauth_broker::CompletedSignIn completed;
    completed.user = gitlab_account_json(user.value());
    completed.can_create_projects = can_create;
    const platform::SecretStore* store = services.store;
    // The closure owns its copy of the credential but only points to the store, so the store must
    // outlive it.
    completed.store = [credential = std::move(credential), store, epoch] {
      return credentials::save_if_current(credentials::CredentialProvider::GitLab, epoch,
                                          [&] { return credentials::save_gitlab_credential(credential, *store); });
    };
    return completed;
  };
}

Result<Json> gitlab_auth_status(const GitLabServices& services) {
  const bool configured = oauth_broker::oauth_broker_base_url().ok();
  // This first read separates an unreadable store, which fails the call, from a session that
  // cannot be renewed, which is reported inside a normal answer.
  auto stored = credentials::load_stored_gitlab_credential(*services.store);
  if (!stored) return stored.err();
  const Json nothing_stored = status_answer(configured, nullptr, false, nullptr);
  if (!stored.value()) return nothing_stored;
  auto session = gitlab_session(services);
  if (!session)
    return status_answer(configured, nullptr, false,
                         "La sesión de GitLab venció o no pudo verificarse. Inicia sesión de nuevo.");
  // The entry can vanish between the two reads, for example through a disconnect, and then counts
  // as nothing stored.
  if (!session.value()) return nothing_stored;
  auto user = fetch_gitlab_user(services.api, session.value()->access_token);
  if (!user)
    return status_answer(configured, nullptr, false,
                         "No se pudo verificar la cuenta de GitLab. Inicia sesión de nuevo.");
  return status_answer(configured, gitlab_account_json(user.value()),
                       gitlab_can_create_projects(session.value()->scopes), nullptr);
}

Status clear_gitlab_auth_flow(GitLabAuthState& state, const std::optional<std::string>& flow_id) {
  return oauth_broker::clear_sign_in_flow(state, oauth_broker::OAuthProvider::GitLab, flow_id);
}

// The flow is ended first, so it cannot go on to store a new sign-in after the deletion. If ending
// it fails, the stored entries are left alone.
Status gitlab_auth_disconnect(GitLabAuthState& state, const GitLabServices& services) {
  if (Status cleared = clear_gitlab_auth_flow(state, std::nullopt); !cleared) return cleared;
  return credentials::delete_stored_gitlab_credential(*services.store);
}

}  // namespace tw::gitlab
