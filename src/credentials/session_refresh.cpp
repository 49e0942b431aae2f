#include "credentials/session_refresh.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>

#include "core/text.h"
#include "credentials/bitbucket_store.h"
#include "credentials/renewal_flight.h"
#include "credentials/store_epoch.h"
#include "oauth_broker/broker_client.h"

namespace tw::credentials {
namespace {

constexpr std::uint64_t kGitLabMinLifetime = 60;
constexpr std::uint64_t kGitLabMaxLifetime = 86400;
constexpr std::uint64_t kGitLabAssumedLifetime = 7200;

bool due(std::optional<std::uint64_t> expires_at, std::uint64_t now) {
  if (!expires_at) return false;
  const std::uint64_t limit = now > std::numeric_limits<std::uint64_t>::max() - kRefreshMarginSeconds
                                  ? std::numeric_limits<std::uint64_t>::max()
                                  : now + kRefreshMarginSeconds;
  return *expires_at <= limit;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

bool is_scope_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ','; }

bool bitbucket_due(const StoredBitbucketCredential& credential, std::uint64_t now) {
  return credential.auth_type == "oauth" && due(credential.access_token_expires_at, now);
}

// The renewal proper, one at a time: the stored sign-in read again (another renewal may have
// stored a fresh one meanwhile), renewed when still due, and stored.
Result<StoredBitbucketCredential> renew_bitbucket_session(const platform::SecretStore& store, std::uint64_t now) {
  // Read before the sign-in: a disconnect from here on wins over the renewal.
  const std::uint64_t epoch = credential_epoch(CredentialProvider::Bitbucket);
  auto loaded = load_stored_bitbucket_credential(store);
  if (!loaded) return loaded.err();
  if (!loaded.value()) return Err(ErrKind::Authentication, std::string(kDisconnectedMeanwhile));
  const StoredBitbucketCredential& credential = *loaded.value();
  if (!bitbucket_due(credential, now)) return credential;
  if (!credential.refresh_token) return Err(ErrKind::Authentication, std::string(kBitbucketSessionExpired));
  auto tokens = oauth_broker::refresh_oauth_tokens(oauth_broker::OAuthProvider::Bitbucket, *credential.refresh_token);
  if (!tokens) return tokens.err();
  StoredBitbucketCredential renewed;
  renewed.auth_type = "oauth";
  renewed.token = tokens.value().access_token;
  renewed.refresh_token = tokens.value().refresh_token ? tokens.value().refresh_token : credential.refresh_token;
  renewed.access_token_expires_at =
      saturating_add(now, tokens.value().expires_in.value_or(kBitbucketAssumedLifetimeSeconds));
  std::vector<std::string> scopes = split_scopes(tokens.value().scope);
  renewed.scopes = scopes.empty() ? credential.scopes : std::move(scopes);
  Status saved =
      save_if_current(CredentialProvider::Bitbucket, epoch, [&] { return save_bitbucket_credential(renewed, store); });
  if (!saved) return saved.err();
  return renewed;
}

Result<std::optional<StoredGitLabCredential>> renew_gitlab_session(const platform::SecretStore& store,
                                                                   std::uint64_t now) {
  using Session = std::optional<StoredGitLabCredential>;
  // Read before the sign-in: a disconnect from here on wins over the renewal.
  const std::uint64_t epoch = credential_epoch(CredentialProvider::GitLab);
  auto loaded = load_stored_gitlab_credential(store);
  if (!loaded) return loaded.err();
  if (!loaded.value()) return Session();
  const StoredGitLabCredential& stored = *loaded.value();
  if (!due(stored.access_token_expires_at, now)) return Session(stored);
  if (!stored.refresh_token) return Err(ErrKind::Authentication, std::string(kGitLabSessionExpired));
  auto tokens = oauth_broker::refresh_oauth_tokens(oauth_broker::OAuthProvider::GitLab, *stored.refresh_token);
  if (!tokens) return tokens.err();
  StoredGitLabCredential renewed;
  renewed.access_token = tokens.value().access_token;
  renewed.refresh_token = tokens.value().refresh_token ? tokens.value().refresh_token : stored.refresh_token;
  const std::uint64_t lifetime = tokens.value().expires_in
                                     ? std::clamp(*tokens.value().expires_in, kGitLabMinLifetime, kGitLabMaxLifetime)
                                     : kGitLabAssumedLifetime;
  renewed.access_token_expires_at = saturating_add(now, lifetime);
  const std::optional<std::string>& scope = tokens.value().scope;
  renewed.scopes = scope && !trim_view(*scope).empty() ? parse_gitlab_scopes(scope) : stored.scopes;
  Status saved =
      save_if_current(CredentialProvider::GitLab, epoch, [&] { return save_gitlab_credential(renewed, store); });
  if (!saved) return saved.err();
  return Session(std::move(renewed));
}

}  // namespace

std::uint64_t unix_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

std::vector<std::string> split_scopes(const std::optional<std::string>& scope) {
  std::vector<std::string> words;
  if (!scope) return words;
  std::string word;
  for (char c : *scope) {
    if (!is_scope_separator(c)) {
      word.push_back(c);
      continue;
    }
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::vector<std::string> parse_gitlab_scopes(const std::optional<std::string>& scope) {
  static constexpr std::array<std::string_view, 5> kKnown = {"api", "read_api", "read_user", "read_repository",
                                                             "write_repository"};
  std::vector<std::string> kept;
  if (!scope) return kept;
  for (std::string_view word : split_whitespace(*scope)) {
    const bool known = std::find(kKnown.begin(), kKnown.end(), word) != kKnown.end();
    if (known && std::find(kept.begin(), kept.end(), word) == kept.end()) kept.emplace_back(word);
  }
  return kept;
}

Result<StoredBitbucketCredential> refresh_bitbucket_session_if_needed(const StoredBitbucketCredential& credential,
                                                                      const platform::SecretStore& store,
                                                                      std::uint64_t now) {
  if (!bitbucket_due(credential, now)) return credential;
  if (!credential.refresh_token) return Err(ErrKind::Authentication, std::string(kBitbucketSessionExpired));
  return renew_once<StoredBitbucketCredential>(CredentialProvider::Bitbucket, store,
                                               [&] { return renew_bitbucket_session(store, now); });
}

Result<std::optional<StoredBitbucketCredential>> get_bitbucket_session(const platform::SecretStore& store,
                                                                       std::uint64_t now) {
  using Session = std::optional<StoredBitbucketCredential>;
  auto loaded = load_stored_bitbucket_credential(store);
  if (!loaded) return loaded.err();
  if (!loaded.value()) return Session();
  auto fresh = refresh_bitbucket_session_if_needed(*loaded.value(), store, now);
  if (!fresh) return fresh.err();
  return Session(std::move(fresh.value()));
}

Result<std::optional<StoredGitLabCredential>> ensure_gitlab_session(const platform::SecretStore& store,
                                                                    std::uint64_t now) {
  using Session = std::optional<StoredGitLabCredential>;
  auto loaded = load_stored_gitlab_credential(store);
  if (!loaded) return loaded.err();
  if (!loaded.value() || !due(loaded.value()->access_token_expires_at, now)) return loaded;
  return renew_once<Session>(CredentialProvider::GitLab, store, [&] { return renew_gitlab_session(store, now); });
}

}  // namespace tw::credentials
