/*
 * Exercises the lookup of a commit author's Bitbucket links, using a real Git repository in a
 * temporary folder and a loopback API. The fixture creates the repository, then a test adds
 * remotes, stores a sign-in and registers the reply for the commit's path before calling
 * `profile()`. The lookup has three outcomes that the tests keep apart: an object with links, a
 * successful null, and an error text.
 */
#include "bitbucket/commit_author.h"

#include <gtest/gtest.h>

#include "../git/git_test_support.h"
#include "fake_bitbucket.h"

namespace tw::bitbucket {
namespace {

using bbtest::FakeApi;
using gittest::git_out;
using gittest::TempDir;

// Forty hex digits in mixed case, so a lookup that changed the case would request a different
// path.
const std::string kHash = "0123456789abcdef0123456789ABCDEF01234567";

// Member order matters: `repo` is built from `dir`, so `dir` has to be declared before it.
class BitbucketCommitAuthor : public ::testing::Test {
 protected:
  void SetUp() override { gittest::init_repo(repo); }
  void remote(const std::string& name, const std::string& url) { git_out(repo, {"remote", "add", name, url}); }
  Result<Json> profile(const std::string& hash = kHash) {
    return bitbucket_commit_author_profile(api.service(), repo, hash, git::system_git());
  }
  // Builds the key under which `FakeApi` finds a reply: method, space, and the path without its
  // leading /2.0/.
  std::string commit_target(const std::string& workspace, const std::string& slug) const {
    return "GET repositories/" + workspace + "/" + slug + "/commit/" + kHash;
  }
  TempDir dir;
  std::string repo = dir / "repo";
  FakeApi api;
};

TEST_F(BitbucketCommitAuthor, AnInvalidHashIsRefusedBeforeTheFolderIsRead) {
  // These are 39, 41 and 64 characters, then 40 with a "g" and 40 with a leading space. The folder
  // passed below does not exist, so the hash error also shows that the check comes first.
  for (const std::string& hash : std::vector<std::string>{kHash.substr(1), kHash + "0", std::string(64, 'a'),
                                                          kHash.substr(1) + "g", " " + kHash.substr(1)}) {
    auto answer = bitbucket_commit_author_profile(api.service(), dir / "missing", hash, git::system_git());
    ASSERT_FALSE(answer) << hash;
    EXPECT_EQ(answer.error(), kBadCommitHash);
  }
}

TEST_F(BitbucketCommitAuthor, TheOriginOrFirstBitbucketRemoteIsAskedWithTheHashAsWritten) {
  api.sign_in(bbtest::oauth_sign_in());
  // With origin on another host, the first Bitbucket remote is taken, here "aaa" rather than
  // "zzz".
  remote("aaa", "https://bitbucket.org/first/one.git");
  remote("origin", "https://gitlab.com/x/y.git");
  remote("zzz", "https://bitbucket.org/second/two");
  api.on_json(commit_target("first", "one"),
              R"({"author":{"user":{"links":{"avatar":{"href":"https://evil.example/a.png"},)"
              R"("html":{"href":"https://bitbucket.org/~ana"}}}}})");
  auto answer = profile();
  ASSERT_TRUE(answer) << answer.error();
  // The avatar address on a foreign host is turned into null while the bitbucket.org profile link
  // is kept.
  EXPECT_EQ(answer.value().dump(), R"({"avatarUrl":null,"profileUrl":"https://bitbucket.org/~ana"})");
  EXPECT_EQ(api.requests().at(0).target, "/2.0/repositories/first/one/commit/" + kHash);

  // Once origin itself points to Bitbucket it wins over "aaa", although that remote sorts first.
  git_out(repo, {"remote", "set-url", "origin", "https://bitbucket.org/main-team/repo.git"});
  api.on_json(commit_target("main-team", "repo"), R"({"author":{"raw":"Ana <a@x>"}})");
  auto unlinked = profile();
  ASSERT_TRUE(unlinked);
  // An author with raw text but no linked user gives null, not an error.
  EXPECT_TRUE(unlinked.value().is_null());
}

TEST_F(BitbucketCommitAuthor, NullWithoutAUsableRemoteOrSignIn) {
  struct Case {
    std::string url;
    bool signed_in;
  };
  // The first row has to come first, because it needs an empty store and the sign-in made for the
  // second row stays for the rest. The others fail on the remote: SSH form, user info, a slug that
  // is empty without ".git", a trailing dot, and a workspace of 129 characters.
  const Case cases[] = {
      {"https://bitbucket.org/team/app.git", false},
      {"git@bitbucket.org:team/app.git", true},
      {"https://ana@bitbucket.org/team/app.git", true},
      {"https://bitbucket.org/team/.git", true},
      {"https://bitbucket.org/team/app.", true},
      {"https://bitbucket.org/" + std::string(129, 'w') + "/app", true},
  };
  // `set-url` needs an existing remote, so a placeholder is added before the loop.
  remote("origin", "https://example.com/placeholder.git");
  for (const Case& c : cases) {
    git_out(repo, {"remote", "set-url", "origin", c.url});
    if (c.signed_in && api.store().size() == 0) api.sign_in(bbtest::oauth_sign_in());
    auto answer = profile();
    ASSERT_TRUE(answer) << c.url << ": " << answer.error();
    EXPECT_TRUE(answer.value().is_null()) << c.url;
  }
  EXPECT_EQ(api.request_count(), 0u);
}

TEST_F(BitbucketCommitAuthor, AnUnknownCommitIsTheNotFoundText) {
  api.sign_in(bbtest::oauth_sign_in());
  remote("origin", "https://bitbucket.org/team/app.git");
  api.on_json(commit_target("team", "app"), R"({"error":{"message":"Commit not found"}})", 404);
  auto answer = profile();
  // A 404 from the API surfaces as an error, unlike the cases above that answer null.
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Bitbucket no encontró el recurso o tu cuenta no tiene acceso. (404) Commit not found");
}

}  // namespace
}  // namespace tw::bitbucket
