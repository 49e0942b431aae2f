// The GitLab REST client against a fake API: error sentences, decoding, headers, addresses,
// the redirect rule and the avatar check.
#include "gitlab/api_client.h"

#include <gtest/gtest.h>

#include <cctype>

#include "core/version.h"
#include "fake_gitlab.h"
#include "gitlab/user.h"

namespace tw::gitlab {
namespace {

using testing::FakeGitLab;
using testsupport::HttpReply;
using testsupport::LoopbackHttpServer;

class GitLabClient : public FakeGitLab {};

constexpr const char* kUser = R"({"id":7,"username":"ana","name":"Ana","avatar_url":null})";

TEST_F(GitLabClient, FailedAnswersBecomeOneSentenceWithCodeAndDetail) {
  struct Case {
    int status;
    std::string body;
    std::string expected;
  };
  const std::string session = "La sesión de GitLab expiró o ya no es válida. Conecta tu cuenta de nuevo.";
  const std::string other = "GitLab no pudo completar la solicitud.";
  const std::string none = "GitLab no devolvió más detalles.";
  const Case cases[] = {
      {401, R"({"error":"invalid_token","error_description":"Token revocado"})", session + " (401) Token revocado"},
      {400, R"({"message":{"name":["ya existe"]}})", other + " (400) " + none},
      {500, "<html>fallo</html>", other + " (500) " + none},
      {404, R"({"message":""})", "GitLab no encontró el recurso o la cuenta no tiene acceso. (404) "},
      {403, R"({"message":"  Prohibido ","error_description":"otra"})",
       "GitLab no autorizó la consulta. Revisa el acceso de la aplicación y del proyecto. (403)   Prohibido "},
      {429, R"({"error":"limite"})",
       "GitLab limitó temporalmente las solicitudes. Inténtalo de nuevo más tarde. (429) limite"},
      {422, R"({"error":5,"message":"texto"})", other + " (422) " + none},
      {409, R"({"message":[1,2],"error":"conflicto"})", other + " (409) conflicto"},
      {503, "", other + " (503) " + none},
      {404, R"({"message":"a","message":"b"})",
       "GitLab no encontró el recurso o la cuenta no tiene acceso. (404) " + none},
  };
  for (const Case& c : cases) {
    server_.reply_with(HttpReply{c.status, c.body, {}});
    auto user = request_gitlab_user(services().api, "tok", {"user"});
    ASSERT_FALSE(user) << c.body;
    EXPECT_EQ(user.error(), c.expected) << c.body;
  }
}

TEST_F(GitLabClient, SuccessfulAnswersMustDecodeAsTheRecord) {
  const std::string unreadable = "GitLab devolvió una respuesta que Tarnwick no pudo leer.";
  struct Case {
    int status;
    std::string body;
    bool ok;
  };
  const Case cases[] = {
      {200, kUser, true},
      {200, R"({"id":7,"username":"ana","name":null})", true},
      {201, std::string(kUser) + " \n", true},
      {200, "[" + std::string(kUser) + "]", false},
      {200, R"({"id":7})", false},
      {200, R"({"id":-7,"username":"ana"})", false},
      {200, R"({"id":"7","username":"ana"})", false},
      {200, std::string(kUser) + "x", false},
      {204, "", false},
  };
  for (const Case& c : cases) {
    server_.reply_with(HttpReply{c.status, c.body, {}});
    auto user = request_gitlab_user(services().api, "tok", {"user"});
    EXPECT_EQ(user.ok(), c.ok) << c.body;
    if (!c.ok && !user) {
      EXPECT_EQ(user.error(), unreadable) << c.body;
    }
  }
  server_.reply_with(HttpReply{200, R"({"id":7,"username":"ana","name":null,"commit_email":"a@b.c"})", {}});
  auto user = request_gitlab_user(services().api, "tok", {"user"});
  ASSERT_TRUE(user);
  EXPECT_FALSE(user.value().name);
  EXPECT_EQ(user.value().commit_email, "a@b.c");
  // A body cut short of its announced length is unreadable, not a partial record.
  server_.reply_with(HttpReply{200, kUser, {}, 10});
  auto cut = request_gitlab_user(services().api, "tok", {"user"});
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error(), unreadable);
}

TEST_F(GitLabClient, RequestsCarryTheTokenAndEncodeEachSegmentAlone) {
  server_.reply_with(HttpReply{200, kUser, {}});
  ASSERT_TRUE(request_gitlab_user(services().api, "secret-token", {"users", "a/b", "..", "ü x"}));
  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // Percent-escapes compare without regard to the case of their hex digits.
  std::string target = requests[0].target;
  for (char& c : target) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(target, "/api/v4/users/a%2fb/%c3%bc%20x");
  EXPECT_EQ(requests[0].headers["authorization"], "Bearer secret-token");
  EXPECT_EQ(requests[0].headers["accept"], "application/json");
  EXPECT_EQ(requests[0].headers["user-agent"], std::string(tw::kUserAgent));

  GitLabRequest listing;
  listing.segments = {"projects"};
  listing.query = {{"membership", "true"}, {"search", "a b&c"}};
  server_.reply_with(HttpReply{200, "[]", {}});
  ASSERT_TRUE(send_gitlab_request(services().api, "t", listing));
  EXPECT_EQ(server_.requests().back().target, "/api/v4/projects?membership=true&search=a+b%26c");
  listing.query.clear();
  ASSERT_TRUE(send_gitlab_request(services().api, "t", listing));
  EXPECT_EQ(server_.requests().back().target, "/api/v4/projects");
}

TEST_F(GitLabClient, UnusableRootsAndMissingServersHaveTheirOwnSentences) {
  GitLabApi bad;
  bad.root = "no es una dirección";
  auto url = gitlab_api_url(bad, {"user"}, {});
  ASSERT_FALSE(url);
  EXPECT_EQ(url.error(), "No se pudo preparar la dirección de GitLab.");
  auto prepared = gitlab_api_url(GitLabApi{}, {"users", "42"}, {});
  ASSERT_TRUE(prepared);
  EXPECT_EQ(prepared.value(), "https://gitlab.com/api/v4/users/42");

  GitLabApi closed;
  {
    LoopbackHttpServer gone;
    closed.root = gone.origin() + "/api/v4/";
  }
  auto user = request_gitlab_user(closed, "tok", {"user"});
  ASSERT_FALSE(user);
  EXPECT_EQ(user.error(), "No se pudo conectar de forma segura con GitLab.");
}

// A redirect to a plain-http address is never followed, so the token cannot travel there:
// the 3xx answer itself is the failure.
TEST_F(GitLabClient, RedirectsAwayFromHttpsAreNotFollowed) {
  LoopbackHttpServer elsewhere([](const testsupport::HttpRequest&) { return HttpReply{200, kUser, {}}; });
  server_.reply_with(HttpReply{302, "", {{"Location", elsewhere.origin() + "/api/v4/user"}}});
  auto user = request_gitlab_user(services().api, "secret-token", {"user"});
  ASSERT_FALSE(user);
  EXPECT_EQ(user.error(), "GitLab no pudo completar la solicitud. (302) GitLab no devolvió más detalles.");
  EXPECT_TRUE(elsewhere.requests().empty());
}

TEST(GitLabAvatar, OnlyHttpsAvatarsOfTheTwoHostsAreShown) {
  const std::pair<const char*, bool> cases[] = {
      {"https://gitlab.com/uploads/-/system/user/avatar/1/a.png", true},
      {"https://secure.gravatar.com/avatar/abc?s=80&d=identicon", true},
      {"https://GITLAB.com/uploads/a.png", true},
      {"https://gitlab.com:443/a.png", true},
      {"http://gitlab.com/a.png", false},
      {"https://gitlab.com:8443/a.png", false},
      {"https://user@gitlab.com/a.png", false},
      {"https://user:pw@secure.gravatar.com/a.png", false},
      {"https://gitlab.com/a.png#frag", false},
      {"https://cdn.gitlab.com/a.png", false},
      {"https://www.secure.gravatar.com/a.png", false},
      {"https://gitlab.com.evil.example/a.png", false},
      {"/relative.png", false},
      {"", false},
      {"https://gitlab.com/a b.png", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(is_allowed_gitlab_avatar(url), allowed) << url;
}

TEST_F(GitLabClient, TheSignedInAccountLosesAnAvatarItMayNotShow) {
  server_.reply_with(HttpReply{200, R"({"id":1,"username":"ana","avatar_url":"http://gitlab.com/a.png"})", {}});
  auto user = fetch_gitlab_user(services().api, "t");
  ASSERT_TRUE(user);
  EXPECT_FALSE(user.value().avatar_url);
  EXPECT_EQ(server_.requests().back().target, "/api/v4/user");
  server_.reply_with(HttpReply{200, R"({"id":1,"username":"ana","avatar_url":"https://gitlab.com/a.png"})", {}});
  auto kept = fetch_gitlab_user(services().api, "t");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept.value().avatar_url, "https://gitlab.com/a.png");
  EXPECT_EQ(gitlab_account_json(kept.value()).dump(),
            R"({"id":1,"username":"ana","name":null,"avatarUrl":"https://gitlab.com/a.png","commitEmail":null})");
}

}  // namespace
}  // namespace tw::gitlab
