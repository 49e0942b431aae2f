// The GitHub request road against a fake API on 127.0.0.1: addresses, headers, the provider
// error text of every status class, strict reading of answers, redirects and lost connections.
#include "github/client.h"

#include <gtest/gtest.h>

#include "core/version.h"
#include "github/decoding.h"
#include "github_fixture.h"

namespace tw::githubtest {
namespace {

using github::GitHubRequest;

GitHubRequest get(std::vector<std::string> segments, net::QueryPairs query = {}) {
  return GitHubRequest{"GET", "gho_secret", std::move(segments), std::move(query), std::nullopt};
}

class GitHubClient : public GitHubApiTest {};

// The target with the hex digits of its percent escapes in upper case (RFC 3986 escapes are
// equivalent in either case; the URL layer writes the path's in lower case).
std::string upper_escapes(std::string target) {
  for (std::size_t i = 0; i + 2 < target.size(); ++i)
    if (target[i] == '%') {
      target[i + 1] = static_cast<char>(std::toupper(static_cast<unsigned char>(target[i + 1])));
      target[i + 2] = static_cast<char>(std::toupper(static_cast<unsigned char>(target[i + 2])));
    }
  return target;
}

TEST_F(GitHubClient, SegmentsStayOneLevelEachAndQueryPairsKeepTheirOrderFormEncoded) {
  answer(200, "{}");
  auto sent = github::send_github_request_json(
      api(), get({"repos", "a/b", "demo ñ", "pulls"}, {{"state", "open"}, {"head", "ana:x y,z"}, {"a", ""}}));
  ASSERT_TRUE(sent) << sent.error();
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(upper_escapes(server_.requests()[0].target),
            "/repos/a%2Fb/demo%20%C3%B1/pulls?state=open&head=ana%3Ax+y%2Cz&a=");

  auto url = github::github_api_url(api(), {"user", "repos"});
  ASSERT_TRUE(url);
  EXPECT_EQ(url.value(), server_.origin() + "/user/repos");
  auto public_url = github::github_api_url(github::GitHubApi{}, {"user"}, {{"per_page", "100"}});
  ASSERT_TRUE(public_url);
  EXPECT_EQ(public_url.value(), "https://api.github.com/user?per_page=100");
}

TEST_F(GitHubClient, EveryRequestCarriesTheFixedHeadersAndOnlyABodyGetsAContentType) {
  answer(200, "{}");
  ASSERT_TRUE(github::send_github_request_json(api(), get({"user"})));
  GitHubRequest post{"POST", "gho_secret", {"user", "repos"}, {}, Json{{"name", "demo"}, {"private", true}}};
  ASSERT_TRUE(github::send_github_request_json(api(), post));

  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const HttpRequest& request : requests) {
    EXPECT_EQ(request.headers.at("authorization"), "Bearer gho_secret");
    EXPECT_EQ(request.headers.at("accept"), "application/vnd.github+json");
    EXPECT_EQ(request.headers.at("x-github-api-version"), "2026-03-10");
    EXPECT_EQ(request.headers.at("user-agent"), std::string(tw::kUserAgent));
  }
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_FALSE(requests[0].headers.contains("content-type"));
  EXPECT_EQ(requests[0].body, "");
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].headers.at("content-type"), "application/json");
  EXPECT_EQ(requests[1].body, R"({"name":"demo","private":true})");
}

TEST_F(GitHubClient, OnlyTheAuthorizationHeaderIsKeptFromOtherOrigins) {
  auto request = github::build_github_request(api(), get({"user"}));
  ASSERT_TRUE(request);
  ASSERT_EQ(request.value().headers.size(), 3u);
  for (const net::Header& header : request.value().headers)
    EXPECT_EQ(header.sensitive, header.name == "Authorization") << header.name;
  const net::ClientRules rules = github::github_client();
  EXPECT_EQ(rules.user_agent, std::string(tw::kUserAgent));
  EXPECT_EQ(rules.time_limit, std::chrono::seconds(25));
  EXPECT_EQ(rules.max_redirects, 10);
}

TEST_F(GitHubClient, RefusalsReadAsTheStatusSentenceTheCodeAndGitHubsMessage) {
  struct Case {
    int status;
    std::string body;
    std::string expected;
  };
  const std::string none = "GitHub no devolvió más detalles.";
  const std::vector<Case> cases = {
      {401, R"({"message":"Bad credentials"})",
       "La autorización de GitHub no es válida o expiró. Conecta tu cuenta de nuevo. (401) Bad credentials"},
      {403, R"({"message":"Forbidden","documentation_url":"x"})",
       "GitHub rechazó la acción. Revisa los permisos del token y el acceso al repositorio. (403) Forbidden"},
      {404, R"({"message":"Not Found"})",
       "GitHub no encontró el recurso o el token no tiene acceso a él. (404) Not Found"},
      {422, R"({"message":""})",
       "GitHub no pudo completar la solicitud. Revisa las ramas y los datos del Pull Request. (422) "},
      {429, R"({"message":"  slow down  "})",
       "GitHub limitó temporalmente las solicitudes. Inténtalo de nuevo más tarde. (429)   slow down  "},
      {500, "<html>oops</html>", "GitHub no pudo completar la solicitud. (500) " + none},
      {400, R"({"message":null})", "GitHub no pudo completar la solicitud. (400) " + none},
      {409, R"({"errors":[]})", "GitHub no pudo completar la solicitud. (409) " + none},
      {404, R"({"message":7})", "GitHub no encontró el recurso o el token no tiene acceso a él. (404) " + none},
      {404, R"({"message":"a","message":"b"})",
       "GitHub no encontró el recurso o el token no tiene acceso a él. (404) " + none},
      {404, R"({"message":"a"} {})", "GitHub no encontró el recurso o el token no tiene acceso a él. (404) " + none},
      {404, R"(["message"])", "GitHub no encontró el recurso o el token no tiene acceso a él. (404) " + none},
      {404, "", "GitHub no encontró el recurso o el token no tiene acceso a él. (404) " + none},
      {304, "", "GitHub no pudo completar la solicitud. (304) " + none},
  };
  for (const Case& c : cases) {
    answer(c.status, c.body);
    auto sent = github::send_github_request_json(api(), get({"user"}));
    ASSERT_FALSE(sent) << c.status << " " << c.body;
    EXPECT_EQ(sent.error(), c.expected) << c.body;
  }
  // A refusal whose body breaks off has no detail.
  server_.reply_with(HttpReply{404, R"({"message":"Not Found"})", {}, 5});
  auto cut = github::send_github_request_json(api(), get({"user"}));
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error(), "GitHub no encontró el recurso o el token no tiene acceso a él. (404) " + none);
}

TEST_F(GitHubClient, AnswersMustBeExactlyOneValueOfTheExpectedShape) {
  auto read_login = [](const Json& body) -> std::optional<std::string> {
    if (!body.is_object() || !body.contains("login") || !body["login"].is_string()) return std::nullopt;
    return body["login"].get<std::string>();
  };
  struct Case {
    std::string body;
    bool readable;
  };
  const std::vector<Case> cases = {
      {R"({"login":"ana"})", true},
      {"{\"login\":\"ana\"}\n", true},
      {" \t\r\n{\"login\":\"ana\"} \t\r\n", true},
      {R"({"login":"ana","extra":[1,2]})", true},
      {"", false},
      {R"({"login":"ana"}{"login":"ana"})", false},
      {R"({"login":"ana"} x)", false},
      {R"({"login":"ana","login":"eva"})", false},
      {R"({"login":7})", false},
      {R"({"nested":{"a":1,"a":2},"login":"ana"})", false},
      {"\f{\"login\":\"ana\"}", false},
      {"{\"login\":\"\xff\"}", false},
      {"[]", false},
  };
  for (const Case& c : cases) {
    answer(200, c.body);
    auto sent = github::send_github_request(api(), get({"user"}), read_login);
    EXPECT_EQ(sent.ok(), c.readable) << c.body;
    if (!c.readable && !sent.ok()) {
      EXPECT_EQ(sent.error(), github::kUnreadableAnswer);
    }
  }
  // Any status in 200-299 is an answer; a body that breaks off is not.
  server_.reply_with(HttpReply{202, R"({"login":"ana"})", {}});
  EXPECT_TRUE(github::send_github_request(api(), get({"user"}), read_login));
  server_.reply_with(HttpReply{200, R"({"login":"ana"})", {}, 6});
  auto cut = github::send_github_request(api(), get({"user"}), read_login);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error(), github::kUnreadableAnswer);
}

TEST_F(GitHubClient, ArraysAreReadElementByElementAndOneBadElementSpoilsTheAnswer) {
  answer(200, R"(["a","b"])");
  auto texts = github::send_github_request(api(), get({"gitignore", "templates"}), github::decode_texts);
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts.value(), (std::vector<std::string>{"a", "b"}));
  answer(200, R"(["a",null])");
  EXPECT_FALSE(github::send_github_request(api(), get({"gitignore", "templates"}), github::decode_texts));
  answer(200, R"({"a":"b"})");
  EXPECT_FALSE(github::send_github_request(api(), get({"gitignore", "templates"}), github::decode_texts));
}

TEST_F(GitHubClient, ARedirectToPlainHttpIsNotFollowedAndReadsAsARefusal) {
  LoopbackHttpServer elsewhere([](const HttpRequest&) { return HttpReply{200, R"({"login":"mallory"})", {}}; });
  server_.reply_with(HttpReply{302, "", {{"Location", elsewhere.origin() + "/user"}}});
  auto sent = github::send_github_request_json(api(), get({"user"}));
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error(), "GitHub no pudo completar la solicitud. (302) GitHub no devolvió más detalles.");
  EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(GitHubClient, NoAnswerAndBadRootsHaveTheirOwnSentences) {
  github::GitHubApi closed = api();
  {
    LoopbackHttpServer gone;
    closed.root = gone.origin() + "/";
  }
  auto lost = github::send_github_request_json(closed, get({"user"}));
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error(), github::kNoConnection);

  github::GitHubApi bad = api();
  bad.root = "not a url";
  auto refused = github::send_github_request_json(bad, get({"user"}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), github::kBadRoot);

  // A token that would break the header line is never sent.
  answer(200, "{}");
  GitHubRequest broken = get({"user"});
  broken.access_token = "abc\r\nX-Evil: 1";
  auto unsent = github::send_github_request_json(api(), broken);
  ASSERT_FALSE(unsent);
  EXPECT_EQ(unsent.error(), github::kNoConnection);
  EXPECT_TRUE(server_.requests().empty());
}

}  // namespace
}  // namespace tw::githubtest
