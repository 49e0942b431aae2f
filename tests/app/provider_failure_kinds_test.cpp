// The kind a provider's failure reaches its caller with, for the three REST clients against a
// fake API on 127.0.0.1: refused credentials, a missing resource, the provider's own failure,
// a host that cannot be reached, and no sign-in at all.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "../support/loopback_http_server.h"
#include "../support/memory_secret_store.h"
#include "bitbucket/account.h"
#include "credentials/stored_sign_ins.h"
#include "github/listings.h"
#include "gitlab/projects.h"

namespace tw {
namespace {

using testsupport::HttpReply;
using testsupport::LoopbackHttpServer;

enum class Provider { GitHub, GitLab, Bitbucket };

// This and kNoSignIn share the status field with real HTTP codes; 0 and -1 cannot be mistaken for
// one.
constexpr int kUnreachable = 0;  // the API's port is closed
constexpr int kNoSignIn = -1;    // nothing stored; no request is made

struct Case {
  Provider provider;
  int status;
  ErrKind expected;
};

// An address on 127.0.0.1 where nothing listens any more.
std::string closed_origin() {
  // The server closes when this function returns, after its address has been copied into the
  // result, so the caller gets an origin whose port was just given up.
  LoopbackHttpServer gone;
  return gone.origin();
}

// Turns three differently shaped clients into one call with one result type, so a single table can
// drive them all. The credentials go into store_, the same store the clients are pointed at.
class ProviderFailureKinds : public ::testing::Test {
 protected:
  // One listing call of the provider, its API at `origin`, signed in unless told otherwise.
  Result<Json> call(Provider provider, const std::string& origin, bool signed_in) {
    switch (provider) {
      case Provider::GitHub: {
        if (signed_in) {
          EXPECT_TRUE(credentials::save_github_credential({"gho_token", {}, {}, {}}, store_));
        }
        github::GitHubApi api;
        api.root = origin + "/";
        api.store = &store_;
        return github::list_repositories(api);
      }
      case Provider::GitLab: {
        if (signed_in) {
          EXPECT_TRUE(credentials::save_gitlab_credential({"gl-token", "gl-refresh", 4'000'000'000, {"api"}}, store_));
        }
        gitlab::GitLabServices services;
        services.api.root = origin + "/api/v4/";
        services.store = &store_;
        return gitlab::list_signed_in_gitlab_projects(services);
      }
      // The session is handed over directly instead of being read from the store, so signed_in has
      // no effect here and the table has no kNoSignIn row for this provider.
      case Provider::Bitbucket: {
        bitbucket::Service service;
        service.api_root = origin + "/2.0/";
        service.store = &store_;
        credentials::StoredBitbucketCredential session;
        session.auth_type = "oauth";
        session.token = "bb-token";
        auto user = bitbucket::fetch_bitbucket_user(service, session);
        // Only the failure matters to the test: it is passed on with its kind, while a fetched
        // user becomes null and then fails the caller's ASSERT_FALSE.
        if (!user) return user.err();
        return Json(nullptr);
      }
    }
    // Every enumerator returns inside the switch; this line only gives the function a value on the
    // path after it.
    return Json(nullptr);
  }

  testsupport::MemorySecretStore store_;
};

TEST_F(ProviderFailureKinds, EveryRefusalReachesTheCallerWithItsKind) {
  const Case cases[] = {
      {Provider::GitHub, 401, ErrKind::Authentication},
      {Provider::GitHub, 403, ErrKind::Authentication},
      {Provider::GitHub, 404, ErrKind::NotFound},
      {Provider::GitHub, 500, ErrKind::Other},
      {Provider::GitHub, kUnreachable, ErrKind::Offline},
      {Provider::GitHub, kNoSignIn, ErrKind::Authentication},
      {Provider::GitLab, 401, ErrKind::Authentication},
      {Provider::GitLab, 403, ErrKind::Authentication},
      {Provider::GitLab, 404, ErrKind::NotFound},
      {Provider::GitLab, 502, ErrKind::Other},
      {Provider::GitLab, kUnreachable, ErrKind::Offline},
      {Provider::GitLab, kNoSignIn, ErrKind::Authentication},
      {Provider::Bitbucket, 401, ErrKind::Authentication},
      {Provider::Bitbucket, 403, ErrKind::Authentication},
      {Provider::Bitbucket, 404, ErrKind::NotFound},
      {Provider::Bitbucket, 429, ErrKind::Other},
      {Provider::Bitbucket, kUnreachable, ErrKind::Offline},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "provider " << static_cast<int>(c.provider) << ", status " << c.status);
    // One store serves the whole table, so the previous row's sign-in must go. The GitHub
    // kUnreachable row saves a token, for example, and the kNoSignIn row right after it would
    // otherwise find it. Bitbucket saves nothing, so it needs no removal.
    store_.remove_service(credentials::kGitHubService);
    store_.remove_service(credentials::kGitLabService);
    // The body carries its message both at the top level and under error, so the same reply serves
    // all three providers.
    LoopbackHttpServer server([&](const testsupport::HttpRequest&) {
      return HttpReply{c.status, R"({"message":"refused","error":{"message":"refused"}})", {}};
    });
    // For kUnreachable the server above still runs but is not used; the call goes to the closed
    // port instead.
    const std::string origin = c.status == kUnreachable ? closed_origin() : server.origin();
    // Only kNoSignIn goes without credentials. A kUnreachable row is signed in (0 is not -1), so
    // its failure comes from the connection and not from a missing sign-in.
    auto answer = call(c.provider, origin, c.status != kNoSignIn);
    ASSERT_FALSE(answer.ok());
    // Compared by name so that a mismatch prints readable kinds.
    EXPECT_EQ(kind_name(answer.error_kind()), kind_name(c.expected)) << answer.error();
    if (c.status == kNoSignIn) {
      // The refusal was decided before any request went out, not by a reply that happened to give
      // the same kind.
      EXPECT_TRUE(server.requests().empty());
    }
  }
}

}  // namespace
}  // namespace tw
