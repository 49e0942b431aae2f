// The kind every failure of the stored sign-ins reaches its caller with: the secret store that
// cannot be opened, read or written, a stored sign-in that cannot be used, a disconnect in the
// middle of a save, an expired session, the askpass set-up, and the sign-in broker's renewal
// refused, failing or out of reach.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../support/loopback_http_server.h"
#include "broker_env_fixture.h"
#include "credentials/bitbucket_store.h"
#include "credentials/git_credential_env.h"
#include "credentials/session_refresh.h"
#include "credentials/store_epoch.h"
#include "credentials/stored_sign_ins.h"
#include "keyring_fixture.h"
#include "oauth_broker/broker_client.h"

namespace tw::credtest {
namespace {

using credentials::CredentialProvider;
using Outcome = platform::SecretOutcome;
using testsupport::HttpReply;
using testsupport::LoopbackHttpServer;

class KeyringFailureKinds : public KeyringTest {
 protected:
  // A broker answering every renewal with this status and error text.
  void broker_answers(int status) {
    broker_.reply_with(HttpReply{status, R"({"error":"rechazado"})", {}});
    variable_.set(broker_.origin());
  }
  // A broker address where nothing listens.
  void broker_gone() {
    std::string origin;
    {
      LoopbackHttpServer gone;
      origin = gone.origin();
    }
    variable_.set(origin);
  }

  ScriptedStore scripted_;
  LoopbackHttpServer broker_;
  brokertest::BrokerUrlVariable variable_;
};

template <class T>
ErrKind kind_of(const Result<T>& result) {
  EXPECT_FALSE(result.ok());
  return result.ok() ? ErrKind::Other : result.error_kind();
}

TEST_F(KeyringFailureKinds, EveryFailureReachesTheCallerWithItsKind) {
  using Rule = ScriptedStore::Rule;
  const credentials::StoredGitHubCredential hub{"gho_token", std::nullopt, std::nullopt, std::nullopt};
  struct Case {
    const char* what;
    std::function<ErrKind()> run;
    ErrKind expected;
  };
  const Case cases[] = {
      {"the store cannot be opened",
       [&] {
         scripted_.rules = {Rule{"open", "", Outcome::Failure}};
         return kind_of(credentials::load_stored_github_credential(scripted_));
       },
       ErrKind::Io},
      {"the store cannot be read",
       [&] {
         scripted_.rules = {Rule{"read", "", Outcome::Failure}};
         return kind_of(credentials::load_stored_gitlab_credential(scripted_));
       },
       ErrKind::Io},
      {"the store cannot be written",
       [&] {
         scripted_.rules = {Rule{"write", "", Outcome::Failure}};
         return kind_of(credentials::save_github_credential(hub, scripted_));
       },
       ErrKind::Io},
      {"the store cannot be emptied",
       [&] {
         put(credentials::kBitbucketService, "bitbucket.org", "{}");
         scripted_.rules = {Rule{"remove", "", Outcome::Failure}, Rule{"remove_service", "", Outcome::Failure}};
         return kind_of(credentials::delete_stored_bitbucket_credential(scripted_));
       },
       ErrKind::Io},
      {"a damaged GitHub sign-in",
       [&] {
         put(credentials::kGitHubService, "github.com", "{\"accessToken\":");
         return kind_of(credentials::load_stored_github_credential(store()));
       },
       ErrKind::Authentication},
      {"a Bitbucket sign-in of an unknown format",
       [&] {
         put(credentials::kBitbucketService, "bitbucket.org", R"({"formatVersion":9})");
         return kind_of(credentials::load_stored_bitbucket_credential(store()));
       },
       ErrKind::Authentication},
      {"a sign-in that cannot be written as text",
       [&] {
         return kind_of(
             credentials::save_github_credential({"gho_\xff", std::nullopt, std::nullopt, std::nullopt}, store()));
       },
       ErrKind::Validation},
      {"a disconnect during the save",
       [&] {
         const std::uint64_t before = credentials::credential_epoch(CredentialProvider::GitHub);
         EXPECT_TRUE(credentials::delete_stored_github_credential(store()));
         return kind_of(credentials::save_if_current(
             CredentialProvider::GitHub, before, [&] { return credentials::save_github_credential(hub, store()); }));
       },
       ErrKind::Authentication},
      {"an expired GitLab session without a renewal",
       [&] {
         EXPECT_TRUE(credentials::save_gitlab_credential({"gl-token", std::nullopt, 1000, {"api"}}, store()));
         return kind_of(credentials::ensure_gitlab_session(store(), 2000));
       },
       ErrKind::Authentication},
      {"no path of the running program for askpass",
       [] { return kind_of(credentials::askpass_env_for(credentials::AskpassTarget::GitLab, std::nullopt, "")); },
       ErrKind::Io},
      {"a path of the running program that is no text",
       [] {
         return kind_of(credentials::askpass_env_for(credentials::AskpassTarget::Bitbucket, "/tmp/\xff", "oauth"));
       },
       ErrKind::Validation},
      {"a renewal the broker refuses",
       [&] {
         broker_answers(400);
         return kind_of(oauth_broker::refresh_oauth_tokens(oauth_broker::OAuthProvider::GitLab, "gl-refresh"));
       },
       ErrKind::Authentication},
      {"a renewal the broker fails",
       [&] {
         broker_answers(503);
         return kind_of(oauth_broker::refresh_oauth_tokens(oauth_broker::OAuthProvider::GitLab, "gl-refresh"));
       },
       ErrKind::Other},
      {"a broker out of reach",
       [&] {
         broker_gone();
         return kind_of(oauth_broker::refresh_oauth_tokens(oauth_broker::OAuthProvider::GitHub, "ghr-refresh"));
       },
       ErrKind::Offline},
  };
  for (const Case& c : cases) {
    clear_provider_services();
    scripted_.rules.clear();
    EXPECT_EQ(kind_name(c.run()), kind_name(c.expected)) << c.what;
  }
}

}  // namespace
}  // namespace tw::credtest
