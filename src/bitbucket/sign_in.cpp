/*
 * Turns broker tokens into a session, looks up its account, reports the stored sign-in and removes
 * it. Completing a sign-in writes nothing itself: it hands back the account with a step that does
 * the saving, tied to the credential epoch read at the start. Status reads the store, refreshes
 * the session if needed and then asks for the account, stopping at the first step that fails.
 */
#include "bitbucket/sign_in.h"

#include <limits>
#include <utility>

#include "bitbucket/account.h"
#include "credentials/bitbucket_store.h"
#include "credentials/session_refresh.h"
#include "credentials/store_epoch.h"
#include "oauth_broker/broker_client.h"

namespace tw::bitbucket {
namespace {

// Clamps at the maximum instead of wrapping. The test subtracts, so it cannot overflow itself:
// with a five below the maximum and b = 10, 10 > 5 gives the maximum. A wrapped sum would turn a
// very long lifetime into an expiry in the past.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

StoredBitbucketCredential oauth_session(const oauth_broker::OAuthTokens& tokens, std::uint64_t now) {
  StoredBitbucketCredential session;
  session.auth_type = "oauth";
  session.token = tokens.access_token;
  session.refresh_token = tokens.refresh_token;
  // The broker gives a lifetime and the session keeps a point in time: now 1000 and expires_in
  // 3600 store 4600. Without a lifetime the field stays as constructed.
  if (tokens.expires_in) session.access_token_expires_at = saturating_add(now, *tokens.expires_in);
  session.scopes = credentials::split_scopes(tokens.scope);
  return session;
}

Result<oauth_broker::CompletedSignIn> complete_bitbucket_sign_in(const Service& service,
                                                                 const oauth_broker::OAuthTokens& tokens) {
  // Read before the account lookup: a disconnect from here on keeps this sign-in out.
  const std::uint64_t epoch = credentials::credential_epoch(credentials::CredentialProvider::Bitbucket);
  StoredBitbucketCredential session = oauth_session(tokens, credentials::unix_now());
  auto account = fetch_bitbucket_user(service, session);
  if (!account) return account.err();
  const platform::SecretStore* store = service.store;
  // The step runs after this function has returned, so it owns the session and copies the store
  // pointer and epoch; the store itself must outlive it. The session is moved only now because the
  // account lookup above still reads it.
  auto store_step = [session = std::move(session), store, epoch]() {
    return credentials::save_if_current(credentials::CredentialProvider::Bitbucket, epoch,
                                        [&] { return credentials::save_bitbucket_credential(session, *store); });
  };
  return oauth_broker::CompletedSignIn{to_json(account.value()), std::nullopt, std::move(store_step)};
}

Json bitbucket_auth_status(const Service& service) {
  // All five keys are set first, so each early return still gives a full record. A failed refresh,
  // for example, leaves credentialStored true and authMethod filled, with account null and error
  // set.
  Json out = Json::object();
  out["configured"] = oauth_broker::oauth_broker_configured();
  out["credentialStored"] = false;
  out["authMethod"] = nullptr;
  out["account"] = nullptr;
  out["error"] = nullptr;
  auto loaded = credentials::load_stored_bitbucket_credential(*service.store);
  if (!loaded) {
    out["error"] = loaded.error();
    return out;
  }
  // Having no sign-in is a normal answer, so error stays null.
  if (!loaded.value()) return out;
  const StoredBitbucketCredential& stored = *loaded.value();
  out["credentialStored"] = true;
  out["authMethod"] = stored.auth_type == "oauth" ? "oauth" : "apiToken";
  auto session = credentials::refresh_bitbucket_session_if_needed(stored, *service.store);
  if (!session) {
    out["error"] = session.error();
    return out;
  }
  // Uses the session the refresh returned, not `stored`, whose access token may be the old one.
  auto account = fetch_bitbucket_user(service, session.value());
  if (!account) {
    out["error"] = account.error();
    return out;
  }
  out["account"] = to_json(account.value());
  return out;
}

Status disconnect_bitbucket(Guarded<OAuthFlowState>& state, const Service& service) {
  // If the flow cannot be cleared, the stored credential is left in place and that failure is
  // returned.
  if (auto cleared = oauth_broker::clear_sign_in_flow(state, oauth_broker::OAuthProvider::Bitbucket, std::nullopt);
      !cleared)
    return cleared;
  return credentials::delete_stored_bitbucket_credential(*service.store);
}

}  // namespace tw::bitbucket
