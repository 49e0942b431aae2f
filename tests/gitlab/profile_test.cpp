// The user profile lookup: the id check before any sign-in is read, the scope rule, and the
// profile and avatar checks.
#include "gitlab/profile.h"

#include <gtest/gtest.h>

#include "fake_gitlab.h"

namespace tw::gitlab {
namespace {

using testing::FakeGitLab;
using testsupport::HttpReply;

class GitLabProfile : public FakeGitLab {};

TEST_F(GitLabProfile, InvalidIdsFailBeforeTheSignInIsRead) {
  store_.fail_read = true;  // a read would answer the store's own sentence
  for (const char* id : {"", "0", "000", "12a", "+12", " 12", "123456789012345678901", "18446744073709551616"}) {
    auto profile = get_gitlab_user_profile(services(), id);
    ASSERT_FALSE(profile) << id;
    EXPECT_EQ(profile.error(), "El identificador del usuario de GitLab no es válido.") << id;
  }
  EXPECT_TRUE(is_valid_gitlab_user_id("18446744073709551615"));
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(GitLabProfile, NoSignInOrNoReadScopeAnswersNullWithoutARequest) {
  auto none = get_gitlab_user_profile(services(), "42");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none.value().is_null());
  sign_in({"read_user", "read_repository"});
  auto narrow = get_gitlab_user_profile(services(), "42");
  ASSERT_TRUE(narrow);
  EXPECT_TRUE(narrow.value().is_null());
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(GitLabProfile, EachFieldIsCheckedOnItsOwn) {
  sign_in({"read_api"});
  struct Case {
    std::string user;
    std::string expected;
  };
  const Case cases[] = {
      {R"({"id":42,"username":"ana.b-c_d","avatar_url":"https://secure.gravatar.com/avatar/x?s=80"})",
       R"({"avatarUrl":"https://secure.gravatar.com/avatar/x?s=80","profileUrl":"https://gitlab.com/ana.b-c_d"})"},
      {R"({"id":42,"username":"a","avatar_url":"https://gitlab.com/a.png"})",
       R"({"avatarUrl":"https://gitlab.com/a.png","profileUrl":null})"},
      {R"({"id":42,"username":"añ","avatar_url":"https://gitlab.com/a.png"})",
       R"({"avatarUrl":"https://gitlab.com/a.png","profileUrl":null})"},
      {R"({"id":42,"username":"ana"})", R"({"avatarUrl":null,"profileUrl":"https://gitlab.com/ana"})"},
      {R"({"id":42,"username":"..","avatar_url":"https://other.example/a.png"})", "null"},
      {R"({"id":42,"username":"x y","avatar_url":"https://other.example/a.png"})", "null"},
  };
  for (const Case& c : cases) {
    server_.reply_with(HttpReply{200, c.user, {}});
    auto profile = get_gitlab_user_profile(services(), "0042");
    ASSERT_TRUE(profile) << c.user;
    EXPECT_EQ(profile.value().dump(), c.expected) << c.user;
  }
  EXPECT_EQ(server_.requests().back().target, "/api/v4/users/0042");
}

TEST_F(GitLabProfile, AnUnknownUserIsTheRequestsError) {
  sign_in({"api"});
  server_.reply_with(HttpReply{404, R"({"message":"404 User Not Found"})", {}});
  auto profile = get_gitlab_user_profile(services(), "42");
  ASSERT_FALSE(profile);
  EXPECT_EQ(profile.error(), "GitLab no encontró el recurso o la cuenta no tiene acceso. (404) 404 User Not Found");
}

}  // namespace
}  // namespace tw::gitlab
