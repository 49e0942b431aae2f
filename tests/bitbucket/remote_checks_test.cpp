#include "bitbucket/remote_checks.h"

#include <gtest/gtest.h>

#include "bitbucket/api_records.h"

namespace tw::bitbucket {
namespace {

TEST(BitbucketRemoteChecks, HttpsRemoteOnTheWebHostWithTwoPieces) {
  const std::pair<std::string, bool> cases[] = {
      {"https://bitbucket.org/team/app.git", true},
      {"https://bitbucket.org/team/app", true},
      {"https://bitbucket.org/team/app/", true},
      {"https://bitbucket.org:443/team/app.git", true},
      {"https://bitbucket.org:8443/team/app.git", false},
      {"http://bitbucket.org/team/app.git", false},
      {"ssh://git@bitbucket.org/team/app.git", false},
      {"git@bitbucket.org:team/app.git", false},
      {"https://ana@bitbucket.org/team/app.git", false},
      {"https://1234@bitbucket.org/team/app.git", false},
      {"https://bitbucket.org/team", false},
      {"https://bitbucket.org/team/app/extra", false},
      {"https://bitbucket.org/team/app?x=1", false},
      {"https://bitbucket.org/team/app#x", false},
      {"https://gitlab.com/team/app.git", false},
      {"https://bitbucket.org\\@evil.example/team/app", false},
      {"https://bitbucket.org/team/app\n", false},
  };
  for (const auto& [address, expected] : cases) EXPECT_EQ(is_bitbucket_https_remote(address), expected) << address;
}

TEST(BitbucketRemoteChecks, ParseDropsOnlyANumericUserName) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"https://bitbucket.org/team/app.git", "https://bitbucket.org/team/app.git"},
      {"https://1234@bitbucket.org/team/app.git", "https://bitbucket.org/team/app.git"},
      {"https://ana@bitbucket.org/team/app.git", std::nullopt},
      {"https://a_b@bitbucket.org/team/app.git", std::nullopt},
      {"https://1234:secret@bitbucket.org/team/app.git", std::nullopt},
      {"https://1234@bitbucket.org:8443/team/app.git", std::nullopt},
      {"https://bitbucket.org@evil.example/team/app.git", std::nullopt},
  };
  for (const auto& [address, expected] : cases) EXPECT_EQ(parse_bitbucket_remote(address), expected) << address;
}

TEST(BitbucketRemoteChecks, SlugRules) {
  EXPECT_TRUE(is_valid_bitbucket_workspace_slug("9team.x_y-z"));
  EXPECT_TRUE(is_valid_bitbucket_workspace_slug(std::string(128, 'a')));
  for (std::string bad :
       {std::string(), std::string(129, 'a'), std::string("-team"), std::string("te/am"), std::string("équipe")})
    EXPECT_FALSE(is_valid_bitbucket_workspace_slug(bad)) << bad;
  EXPECT_TRUE(is_valid_bitbucket_repository_slug("My.Repo_1"));
  EXPECT_TRUE(is_valid_bitbucket_repository_slug(std::string(100, 'r')));
  for (std::string bad : {std::string("."), std::string(".."), std::string("repo."), std::string(".repo"),
                          std::string(101, 'r'), std::string("re po")})
    EXPECT_FALSE(is_valid_bitbucket_repository_slug(bad)) << bad;
}

TEST(BitbucketRemoteChecks, RemoteRepositoryTakesOffOnlyALowerCaseGitSuffix) {
  auto plain = remote_repository("https://bitbucket.org/team/repo.git");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->workspace, "team");
  EXPECT_EQ(plain->repository, "repo");
  auto upper = remote_repository("https://bitbucket.org/team/repo.GIT");
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->repository, "repo.GIT");
  EXPECT_FALSE(remote_repository("https://bitbucket.org/team/.git"));
  EXPECT_FALSE(remote_repository("https://bitbucket.org/team/repo."));
  EXPECT_FALSE(remote_repository("https://bitbucket.org/" + std::string(129, 'w') + "/repo"));
}

TEST(BitbucketRemoteChecks, ProfilePages) {
  const std::string id = "%7B" + std::string("0123abcd-ABCD-4567-89ef-0123456789ab") + "%7D";
  const std::pair<std::string, bool> cases[] = {
      {"https://bitbucket.org/" + id + "/", true},
      {"https://bitbucket.org/%7b0123abcd-ABCD-4567-89ef-0123456789ab%7d", true},
      {"https://bitbucket.org/~ana.b-c_d", true},
      {"https://bitbucket.org/ana", true},
      {"https://bitbucket.org/ana/repo", false},
      {"https://bitbucket.org/ana?tab=1", false},
      {"https://bitbucket.org/ana#x", false},
      {"https://bitbucket.org:8443/ana", false},
      {"http://bitbucket.org/ana", false},
      {"https://example.com/ana", false},
      {"https://bitbucket.org/%7B0123abcg-ABCD-4567-89ef-0123456789ab%7D", false},
      {"https://bitbucket.org/..", false},
      {"https://bitbucket.org/a%20b", false},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(is_allowed_bitbucket_profile_url(url), expected) << url;
}

TEST(BitbucketRemoteChecks, AvatarHosts) {
  const std::pair<std::string, bool> cases[] = {
      {"https://avatar-management--avatars.us-west-2.prod.public.atl-paas.net/a/b.png", true},
      {"https://bitbucket.org/account/ana/avatar/?ts=1", true},
      {"https://API.BITBUCKET.ORG/2.0/users/x/avatar", true},
      {"http://bitbucket.org/avatar.png", false},
      {"https://bitbucket.org:8443/avatar.png", false},
      {"https://ana@bitbucket.org/avatar.png", false},
      {"https://bitbucket.org/avatar.png#x", false},
      {"https://cdn.bitbucket.org/avatar.png", false},
      {"https://example.com/avatar.png", false},
      {"not a url", false},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(is_allowed_bitbucket_avatar(url), expected) << url;
}

}  // namespace
}  // namespace tw::bitbucket
