/*
 * Checks which environment pairs Git receives for Bitbucket pushes and fetches, and that a push
 * without write permission is refused before Git is asked to push. The fixture joins the
 * repository from RemoteRepo with a FakeApi that holds the sign-in and an AppProviderCredentials
 * built on that fake's service and store. Push tests put the provider in place with Installed and
 * go through the git layer's own functions, while the fetch test asks the provider directly.
 * Signing in again partway through a test changes the later answers, so the order of those steps
 * matters.
 */
#include "bitbucket/transfer_credentials.h"

#include <gtest/gtest.h>

#include "../git/remotes/remote_test_support.h"
#include "app/provider_credentials.h"
#include "fake_bitbucket.h"
#include "git/remotes/push.h"

namespace tw::bitbucket {
namespace {

using git::remotestest::Installed;
using git::remotestest::TappedGit;

const std::string kBitbucketPush = "https://bitbucket.org/team/app.git";

// Returns the first match; nullopt keeps a variable that is not set apart from one set to an empty
// text.
std::optional<std::string> env_value(const git::EnvPairs& pairs, const std::string& name) {
  for (const auto& [key, value] : pairs)
    if (key == name) return value;
  return std::nullopt;
}

class BitbucketPush : public git::remotestest::RemoteRepo {
 protected:
  void SetUp() override {
    RemoteRepo::SetUp();
    // With --push only the push address changes, so origin keeps its own fetch address.
    git::remotestest::git_out(repo, {"remote", "set-url", "--push", "origin", kBitbucketPush});
  }
  // Must stay declared before provider, which is built from its service and store and is destroyed
  // first.
  bbtest::FakeApi api;
  AppProviderCredentials provider{api.service(), api.store()};
};

TEST_F(BitbucketPush, WithoutWritePermissionThePushIsRefusedAndGitDoesNotPush) {
  api.sign_in(bbtest::oauth_sign_in({"repository", "account"}));
  Installed installed(&provider);
  git::remotestest::commit_files(repo, {{"b.txt", "dos\n"}}, "segundo");
  const std::string before = remote_head("main");
  // Round 0 takes push_repository and round 1 publish_branch; both ways of pushing must refuse
  // with the same text.
  for (int round = 0; round < 2; ++round) {
    TappedGit git;
    git::TransferProgress progress(nullptr, repo, "push");
    auto pushed = round == 0 ? git::push_repository(repo, progress, git)
                             : git::publish_branch(repo, {"origin", "main", std::nullopt}, progress, git);
    ASSERT_FALSE(pushed);
    EXPECT_EQ(pushed.error(), kPushNeedsWriteScope);
    EXPECT_TRUE(git.calls_with("push").empty());
  }
  EXPECT_EQ(remote_head("main"), before);
  // The refusal comes from the stored scopes alone, without a single request to the API.
  EXPECT_EQ(api.request_count(), 0u);
}

TEST_F(BitbucketPush, WithWritePermissionGitGetsTheOAuthAskpassPairs) {
  api.sign_in(bbtest::oauth_sign_in({"repository", "repository:write"}));
  Installed installed(&provider);
  git::remotestest::commit_files(repo, {{"b.txt", "dos\n"}}, "segundo");
  TappedGit git;
  // Fails each Git call that has "push" among its arguments, so its environment can be read
  // without contacting the real host.
  git.fails = [](const git::GitArgs& args) { return std::find(args.begin(), args.end(), "push") != args.end(); };
  git::TransferProgress progress(nullptr, repo, "push");
  auto pushed = git::push_repository(repo, progress, git);
  ASSERT_FALSE(pushed);  // the injected failure: nothing leaves the machine
  auto pushes = git.calls_with("push");
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(env_value(pushes[0].env, "TARNWICK_BITBUCKET_ASKPASS"), "1");
  EXPECT_EQ(env_value(pushes[0].env, "GIT_TERMINAL_PROMPT"), "0");
}

TEST_F(BitbucketPush, NoPairsForApiTokensMixedTargetsOrNoSignIn) {
  // True only when the lookup succeeds and holds no pairs; a lookup that fails counts as false.
  auto none = [&] {
    auto env = git::push_credentials(repo, "origin", git::system_git());
    return env && !env.value().has_value();
  };
  Installed installed(&provider);
  EXPECT_TRUE(none()) << "no sign-in stored";
  api.sign_in(bbtest::api_token_sign_in());
  EXPECT_TRUE(none()) << "API-token sign-in";
  api.sign_in(bbtest::oauth_sign_in({"account"}));
  // With --add this becomes a second push address beside the Bitbucket one. The sign-in lacks the
  // write scope, yet the answer is no pairs rather than an error.
  git::remotestest::git_out(repo, {"remote", "set-url", "--add", "--push", "origin", origin_url()});
  EXPECT_TRUE(none()) << "one push URL is not Bitbucket's";
}

TEST(BitbucketTransferCredentials, WriteScopeIsExactAndOnlyForOAuth) {
  EXPECT_TRUE(has_repository_write_scope(bbtest::oauth_sign_in({"account", "repository:write"})));
  // Neither a capital letter nor a leading space is forgiven.
  EXPECT_FALSE(has_repository_write_scope(bbtest::oauth_sign_in({"repository:Write", " repository:write"})));
  auto token = bbtest::api_token_sign_in();
  token.scopes = {"repository:write"};
  EXPECT_FALSE(has_repository_write_scope(token));
}

TEST(BitbucketTransferCredentials, FetchesOfBitbucketRemotesGetTheSignInWhateverItsScopes) {
  bbtest::FakeApi api;
  AppProviderCredentials provider{api.service(), api.store()};
  const git::GitRemote bitbucket{"origin", kBitbucketPush, kBitbucketPush};
  const git::GitRemote elsewhere{"other", "https://example.com/team/app.git", ""};

  auto nothing = provider.fetch_environment(bitbucket);
  ASSERT_TRUE(nothing);
  // Without a sign-in the call still succeeds; it just holds no pairs.
  EXPECT_FALSE(nothing.value());

  api.sign_in(bbtest::oauth_sign_in({"account"}));
  auto env = provider.fetch_environment(bitbucket);
  ASSERT_TRUE(env) << env.error();
  ASSERT_TRUE(env.value());
  EXPECT_EQ(env_value(*env.value(), "TARNWICK_BITBUCKET_ASKPASS"), "1");
  auto other = provider.fetch_environment(elsewhere);
  ASSERT_TRUE(other);
  EXPECT_FALSE(other.value());
}

}  // namespace
}  // namespace tw::bitbucket
