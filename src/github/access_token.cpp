#include "github/access_token.h"

#include <limits>

#include "credentials/renewal_flight.h"
#include "credentials/store_epoch.h"
#include "oauth_broker/broker_client.h"

namespace tw::github {
namespace {

using credentials::StoredGitHubCredential;
using Token = std::optional<std::string>;

bool usable_for_renewal(const StoredGitHubCredential& stored, std::uint64_t now) {
  return stored.refresh_token && (!stored.refresh_token_expires_at || *stored.refresh_token_expires_at > now);
}

StoredGitHubCredential renewed_credential(const StoredGitHubCredential& stored, const oauth_broker::OAuthTokens& tokens,
                                          std::uint64_t now) {
  StoredGitHubCredential renewed;
  renewed.access_token = tokens.access_token;
  renewed.refresh_token = tokens.refresh_token ? tokens.refresh_token : stored.refresh_token;
  renewed.access_token_expires_at = saturating_add(now, tokens.expires_in.value_or(kAssumedTokenLifetimeSeconds));
  renewed.refresh_token_expires_at = tokens.refresh_token_expires_in
                                         ? std::optional(saturating_add(now, *tokens.refresh_token_expires_in))
                                         : stored.refresh_token_expires_at;
  return renewed;
}

// After a failed renewal: a token that another call stored meanwhile, or one still valid
// without the margin, is used; otherwise the renewal's failure stands.
Result<Token> fall_back(const GitHubApi& api, Err pending) {
  auto again = credentials::load_stored_github_credential(api.secrets());
  if (!again) return again.err();
  if (!again.value()) return pending;
  const StoredGitHubCredential& stored = *again.value();
  if (!stored.access_token_expires_at || *stored.access_token_expires_at > api.now()) return Token(stored.access_token);
  return pending;
}

bool due(const StoredGitHubCredential& stored, std::uint64_t now) {
  return stored.access_token_expires_at &&
         *stored.access_token_expires_at <= saturating_add(now, kRenewalMarginSeconds);
}

// The renewal proper, one at a time: the stored sign-in read again (another renewal may have
// stored a fresh one meanwhile), renewed when still due, and stored.
Result<Token> renew_github_session(const GitHubApi& api) {
  // Read before the sign-in: a disconnect from here on keeps a renewal from being stored.
  const std::uint64_t epoch = credentials::credential_epoch(credentials::CredentialProvider::GitHub);
  auto loaded = credentials::load_stored_github_credential(api.secrets());
  if (!loaded) return loaded.err();
  if (!loaded.value()) return Token();
  const StoredGitHubCredential stored = *loaded.value();
  const std::uint64_t now = api.now();
  if (!due(stored, now)) return Token(stored.access_token);

  if (!usable_for_renewal(stored, now))
    return fall_back(api, Err(ErrKind::Authentication, std::string(kSessionExpired)));
  auto tokens = oauth_broker::refresh_oauth_tokens(oauth_broker::OAuthProvider::GitHub, *stored.refresh_token);
  if (!tokens) return fall_back(api, tokens.err());
  StoredGitHubCredential renewed = renewed_credential(stored, tokens.value(), now);
  Status saved = credentials::save_if_current(credentials::CredentialProvider::GitHub, epoch, [&] {
    return credentials::save_github_credential(renewed, api.secrets());
  });
  if (!saved) return saved.err();
  return Token(std::move(renewed.access_token));
}

}  // namespace

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

StoredGitHubCredential credential_from_tokens(const oauth_broker::OAuthTokens& tokens, std::uint64_t now) {
  StoredGitHubCredential credential;
  credential.access_token = tokens.access_token;
  credential.refresh_token = tokens.refresh_token;
  if (tokens.expires_in) credential.access_token_expires_at = saturating_add(now, *tokens.expires_in);
  if (tokens.refresh_token_expires_in)
    credential.refresh_token_expires_at = saturating_add(now, *tokens.refresh_token_expires_in);
  return credential;
}

Result<Token> github_access_token(const GitHubApi& api) {
  auto loaded = credentials::load_stored_github_credential(api.secrets());
  if (!loaded) return loaded.err();
  if (!loaded.value()) return Token();
  if (!due(*loaded.value(), api.now())) return Token(loaded.value()->access_token);
  return credentials::renew_once<Token>(credentials::CredentialProvider::GitHub, api.secrets(),
                                        [&] { return renew_github_session(api); });
}

}  // namespace tw::github
