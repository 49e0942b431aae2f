// The listings against a fake GitHub: paging limits, the requests each command sends, the
// answers' form, and the checks and sign-in sentences that come before any request.
#include "github/listings.h"

#include <gtest/gtest.h>

#include "github_fixture.h"
#include "sample_records.h"

namespace tw::githubtest {
namespace {

// Drives the listing calls against the fixture's loopback server and compares both ends: the
// answer or sentence a call returns, and the requests the server recorded. SetUp stores a plain
// token before each test, so a test that needs another sign-in replaces or deletes it first. A
// test installs its replies through pages(), answer() or a handler of its own, makes the call,
// then looks at targets() or the request count. Installing new replies does not empty the record,
// so tests that make several calls compare against a count taken beforehand.
const std::string kUnreadable = "GitHub devolvió una respuesta que Tarnwick no pudo leer.";
const std::string kBadPath = "El remoto no contiene un owner o repositorio de GitHub válido.";

// A JSON array of `count` elements made by `element(i)`.
template <class Make>
std::string array_of(int count, Make element) {
  // Starts as an array so that a count of 0 dumps as "[]"; a default Json is null and would dump
  // as "null".
  Json page = Json::array();
  for (int i = 0; i < count; ++i) page.push_back(element(i));
  return page.dump();
}

// `first` shifts the names so that joined pages carry on counting: branches(50, 200) gives b200 to
// b249.
std::string branches(int count, int first = 0) {
  return array_of(count, [first](int i) {
    return Json{{"name", "b" + std::to_string(first + i)}, {"protected", false}};
  });
}

class GitHubListings : public GitHubApiTest {
 protected:
  // This override replaces the fixture's SetUp, so it calls that one itself; otherwise the broker
  // variable would not point at the fake broker.
  void SetUp() override {
    GitHubApiTest::SetUp();
    sign_in("gho_list");
  }
  // Answers page n (from the query's last pair) with pages[n-1]; later pages are empty.
  void pages(std::vector<std::string> bodies, int failing_page = 0) {
    // The handler owns the bodies because it answers requests after pages() has returned.
    server_.set_handler([bodies = std::move(bodies), failing_page](const HttpRequest& request) {
      // The search runs from the end because "per_page=" also contains "page=". In
      // "/user/orgs?per_page=100&page=2" it finds the last pair and reads 2; a search from the
      // start would read 100.
      const std::size_t at = request.target.rfind("page=");
      const int page = std::stoi(request.target.substr(at + 5));
      // Tested before the bodies, so a failing page wins even when it has one. The default of 0
      // matches no page, as paging starts at 1.
      if (page == failing_page) return HttpReply{404, R"({"message":"Not Found"})", {}};
      return HttpReply{200, page <= static_cast<int>(bodies.size()) ? bodies[page - 1] : "[]", {}};
    });
  }
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const HttpRequest& r : server_.requests()) out.push_back(r.target);
    return out;
  }
};

TEST_F(GitHubListings, RepositoriesAskForTheFivePairsInOrderAndStopAfterAShortPage) {
  // The full first page of 100 makes the client ask again, and the 37 of the second end the
  // listing without a third request. The second page's ids start at 101, so index 136 must hold id
  // 137 if the pages are joined in order.
  pages({sample_repository_page(100, 1), sample_repository_page(37, 101)});
  auto listed = github::list_repositories(api());
  ASSERT_TRUE(listed) << listed.error();
  ASSERT_EQ(listed.value().size(), 137u);
  EXPECT_EQ(listed.value()[0]["id"], 1);
  EXPECT_EQ(listed.value()[136]["id"], 137);
  EXPECT_EQ(listed.value()[5]["fullName"], "octo-cat/repo-6");
  const std::string query =
      "affiliation=owner%2Ccollaborator%2Corganization_member&sort=updated&direction=desc&per_page=100";
  // The targets are compared as whole strings, so the order of the pairs and the %2C between the
  // affiliations count too.
  EXPECT_EQ(targets(),
            (std::vector<std::string>{"/user/repos?" + query + "&page=1", "/user/repos?" + query + "&page=2"}));
  EXPECT_EQ(server_.requests()[0].headers.at("authorization"), "Bearer gho_list");
}

TEST_F(GitHubListings, TenFullPagesAreTheLimit) {
  std::vector<std::string> full;
  // Eleven full pages are on offer, one more than may be read, so stopping after ten comes from
  // the limit and not from running out of data. Page index 9 starts at id 901 and ends at 1000,
  // the last id expected.
  for (int page = 0; page < 11; ++page) full.push_back(sample_repository_page(100, page * 100 + 1));
  pages(full);
  auto listed = github::list_repositories(api());
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(listed.value().size(), 1000u);
  EXPECT_EQ(server_.requests().size(), 10u);
  EXPECT_EQ(listed.value()[999]["id"], 1000);
}

TEST_F(GitHubListings, AFailedPageFailsTheWholeListing) {
  // The first two pages are full and good, yet the 404 on the third discards their 200 records:
  // the caller gets an error, not a partial list.
  pages({sample_repository_page(100, 1), sample_repository_page(100, 101), sample_repository_page(5, 201)}, 3);
  auto listed = github::list_repositories(api());
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error(), "GitHub no encontró el recurso o el token no tiene acceso a él. (404) Not Found");
  EXPECT_EQ(server_.requests().size(), 3u);

  // One record of three without its clone_url is enough to refuse the whole page.
  Json broken = Json::parse(sample_repository_page(3, 1));
  broken[2].erase("clone_url");
  pages({broken.dump()});
  auto unreadable = github::list_repositories(api());
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(), kUnreadable);
}

TEST_F(GitHubListings, OrganisationsPageAndAnswerLoginAndAvatar) {
  // Exactly 100 organisations make a full page, so a second request follows and gets "[]". The
  // elements carry no avatar_url, which is answered as null, and an id, which is dropped.
  pages({array_of(100, [](int i) { return Json{{"login", "org" + std::to_string(i)}, {"id", i}}; })});
  auto listed = github::list_organizations(api());
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(listed.value().size(), 100u);
  EXPECT_EQ(listed.value()[0].dump(), R"({"login":"org0","avatarUrl":null})");
  EXPECT_EQ(targets(), (std::vector<std::string>{"/user/orgs?per_page=100&page=1", "/user/orgs?per_page=100&page=2"}));

  // The second element has no login, and that refuses the listing although the first element is
  // complete.
  pages({R"([{"login":"acme","avatar_url":"https://a/acme"},{"avatar_url":null}])"});
  auto unreadable = github::list_organizations(api());
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(), kUnreadable);
}

TEST_F(GitHubListings, BranchesPageInGitHubsOrder) {
  struct Case {
    int total;
    std::size_t requests;
  };
  // 250 branches take pages of 100, 100 and 50. Exactly 100 need a second, empty page to show the
  // end, 0 still cost one request, and 1200 stop at the tenth page with 1000 names.
  for (const Case& c : {Case{250, 3}, Case{100, 2}, Case{0, 1}, Case{1200, 10}}) {
    std::vector<std::string> bodies;
    // For 250, `first` takes 0, 100 and 200, and the last body holds min(100, 50) names. A total
    // of 0 makes no body at all, and the handler then answers "[]".
    for (int first = 0; first < c.total; first += 100)
      bodies.push_back(branches(std::min(100, c.total - first), first));
    // The server's record runs on across the cases, so each one counts from here.
    const std::size_t before = server_.requests().size();
    pages(bodies);
    auto listed = github::list_branches(api(), "ana", "demo.git-x_1");
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_EQ(server_.requests().size() - before, c.requests) << c.total;
    EXPECT_EQ(listed.value().size(), static_cast<std::size_t>(std::min(c.total, 1000)));
    if (c.total > 0) {
      EXPECT_EQ(listed.value()[0], "b0");
      EXPECT_EQ(listed.value().back(), "b" + std::to_string(std::min(c.total, 1000) - 1));
    }
  }
  // Index 0 is still the first case's first request. The dot, hyphen and underscore of the name
  // reach the path unescaped.
  EXPECT_EQ(server_.requests()[0].target, "/repos/ana/demo.git-x_1/branches?per_page=100&page=1");
}

TEST_F(GitHubListings, TheRepositoryAnswersOnlyItsDefaultBranch) {
  answer(200, sample_repository(1).dump());
  auto info = github::get_repository(api(), "ana", "demo");
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info.value().dump(), R"({"defaultBranch":"main"})");
  EXPECT_EQ(server_.requests()[0].target, "/repos/ana/demo");

  answer(404, R"({"message":"Not Found","documentation_url":"https://docs.github.com"})");
  auto missing = github::get_repository(api(), "ana", "demo");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "GitHub no encontró el recurso o el token no tiene acceso a él. (404) Not Found");

  // A null default branch is an unreadable answer, not a repository without one.
  answer(200, R"({"default_branch":null})");
  auto unreadable = github::get_repository(api(), "ana", "demo");
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(), kUnreadable);
}

TEST_F(GitHubListings, BadNamesAreRefusedBeforeTheSignInIsReadOrAnythingIsSent) {
  // Each pair has one bad half: a name one character over the limit of 100, a dot name, a slash, a
  // space or line break, an empty name, letters outside ASCII, or a semicolon.
  const std::pair<std::string, std::string> bad[] = {
      {std::string(101, 'a'), "demo"},
      {"..", "demo"},
      {".", "demo"},
      {"ana", "a/b"},
      {"ana", "de mo"},
      {"ana", ""},
      {"", "demo"},
      {" ana", "demo"},
      {"ana", "demo\n"},
      {"añа", "demo"},
      {"ana", "-x;rm"},
  };
  // Reset here so that the count below covers just the refused calls.
  store_.reads = 0;
  for (const auto& [owner, repository] : bad) {
    // Both functions have the same signature, so one loop checks that they refuse the same names
    // with the same sentence.
    for (auto* call : {&github::list_branches, &github::get_repository}) {
      auto refused = (*call)(api(), owner, repository);
      ASSERT_FALSE(refused) << owner << "/" << repository;
      EXPECT_EQ(refused.error(), kBadPath);
    }
  }
  EXPECT_EQ(store_.reads, 0);
  EXPECT_TRUE(server_.requests().empty());
  // 100 characters of every allowed kind pass.
  answer(200, "[]");
  EXPECT_TRUE(github::list_branches(api(), std::string(98, 'A') + "._", "z-9"));
}

TEST_F(GitHubListings, CreationOptionsReadBothCataloguesOnce) {
  // The templates are matched by their exact target; any other request gets the licence list.
  server_.set_handler([](const HttpRequest& request) {
    if (request.target == "/gitignore/templates") return HttpReply{200, R"(["C++","Node"])", {}};
    return HttpReply{200, R"([{"key":"mit","name":"MIT License","spdx_id":"MIT"},{"key":"gpl-3.0","name":"GPL"}])", {}};
  });
  auto options = github::list_repository_creation_options(api());
  ASSERT_TRUE(options) << options.error();
  EXPECT_EQ(
      options.value().dump(),
      R"({"gitignoreTemplates":["C++","Node"],"licenses":[{"key":"mit","name":"MIT License"},{"key":"gpl-3.0","name":"GPL"}]})");
  EXPECT_EQ(targets(), (std::vector<std::string>{"/gitignore/templates", "/licenses?per_page=100"}));

  answer(200, "[]");
  auto empty = github::list_repository_creation_options(api());
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty.value().dump(), R"({"gitignoreTemplates":[],"licenses":[]})");

  // The two earlier calls already left requests in the record, so the failing call is measured by
  // the difference.
  const std::size_t before = server_.requests().size();
  answer(500, "oops");
  auto failed = github::list_repository_creation_options(api());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "GitHub no pudo completar la solicitud. (500) GitHub no devolvió más detalles.");
  EXPECT_EQ(server_.requests().size() - before, 1u);  // the licences were not asked for

  // The templates are good and the licence lacks its name, so a fault in the second catalogue also
  // fails the whole answer.
  server_.set_handler([](const HttpRequest& request) {
    if (request.target == "/gitignore/templates") return HttpReply{200, R"(["C++"])", {}};
    return HttpReply{200, R"([{"key":"mit"}])", {}};
  });
  auto unreadable = github::list_repository_creation_options(api());
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(), kUnreadable);
}

TEST_F(GitHubListings, WithoutASignInEachCommandAnswersItsSentenceAndSendsNothing) {
  // Removes the sign-in that SetUp stored.
  ASSERT_TRUE(credentials::delete_stored_github_credential(store_));
  // Each entry builds its api() when called, so the same table serves both loops, before and after
  // the expired sign-in is stored.
  const std::pair<std::function<Result<Json>()>, std::string> cases[] = {
      {[this] { return github::list_repositories(api()); },
       "Conecta tu cuenta de GitHub antes de buscar repositorios."},
      {[this] { return github::list_organizations(api()); },
       "Conecta tu cuenta de GitHub antes de buscar organizaciones."},
      {[this] { return github::list_branches(api(), "ana", "demo"); },
       "Conecta tu cuenta de GitHub antes de continuar."},
      {[this] { return github::get_repository(api(), "ana", "demo"); },
       "Conecta tu cuenta de GitHub antes de continuar."},
      {[this] { return github::list_repository_creation_options(api()); },
       "Conecta tu cuenta de GitHub antes de continuar."},
  };
  for (const auto& [call, sentence] : cases) {
    auto answer = call();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), sentence);
  }
  // An expired sign-in without a way to renew it answers the expiry instead.
  sign_in("old", kNow, std::nullopt);
  for (const auto& [call, sentence] : cases) {
    auto answer = call();
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "La sesión de GitHub expiró. Conecta tu cuenta de nuevo.");
  }
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_TRUE(broker_.requests().empty());
}

TEST_F(GitHubListings, AnExpiringTokenIsRenewedOnceBeforeTheFirstPage) {
  // The token is still good for five seconds, yet it is renewed, because a refresh token is stored
  // and the expiry is close.
  sign_in("old", kNow + 5, "r1");
  broker_.reply_with(HttpReply{200, R"({"status":"complete","tokens":{"accessToken":"fresh","expiresIn":28800}})", {}});
  // Two pages mean two GitHub requests, but the renewal happens once: the broker sees one request,
  // and both pages carry the fresh token.
  pages({branches(100), branches(3, 100)});
  ASSERT_TRUE(github::list_branches(api(), "ana", "demo"));
  EXPECT_EQ(broker_.requests().size(), 1u);
  ASSERT_EQ(server_.requests().size(), 2u);
  for (const HttpRequest& request : server_.requests()) EXPECT_EQ(request.headers.at("authorization"), "Bearer fresh");
}

}  // namespace
}  // namespace tw::githubtest
