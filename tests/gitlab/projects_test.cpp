// The project listing against a fake API: paging, the record in both forms, the clone-address
// check and the sign-in requirement.
#include "gitlab/projects.h"

#include <gtest/gtest.h>

#include "fake_gitlab.h"
#include "gitlab/remote_check.h"

namespace tw::gitlab {
namespace {

using testing::FakeGitLab;
using testing::page_of;
using testing::project_json;
using testing::query_value;
using testsupport::HttpReply;
using testsupport::HttpRequest;

class GitLabProjects : public FakeGitLab {
 protected:
  // Serves `sizes[page - 1]` projects on each page (an empty page past the end).
  void serve_pages(std::vector<std::size_t> sizes) {
    server_.set_handler([sizes](const HttpRequest& request) {
      const std::size_t page = std::stoul(query_value(request.target, "page"));
      const std::size_t count = page <= sizes.size() ? sizes[page - 1] : 0;
      return HttpReply{200, page_of(count, page * 1000), {}};
    });
  }
};

TEST_F(GitLabProjects, PagesStopAtAShortPageOrAfterTheTenth) {
  sign_in({"read_user"});
  struct Case {
    std::vector<std::size_t> sizes;
    std::size_t requests;
    std::size_t projects;
  };
  const Case cases[] = {
      {{100, 0}, 2, 100},
      {{99}, 1, 99},
      {{0}, 1, 0},
      {std::vector<std::size_t>(10, 100), 10, 1000},
      {std::vector<std::size_t>(12, 100), 10, 1000},
      {{100, 100, 3}, 3, 203},
  };
  for (const Case& c : cases) {
    serve_pages(c.sizes);
    const std::size_t before = server_.requests().size();
    auto listed = list_signed_in_gitlab_projects(services());
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_EQ(server_.requests().size() - before, c.requests);
    EXPECT_EQ(listed.value().size(), c.projects);
  }
  // Pages keep their order, and so do projects within a page.
  serve_pages({100, 2});
  auto listed = list_signed_in_gitlab_projects(services());
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed.value()[0]["id"], 1000);
  EXPECT_EQ(listed.value()[99]["id"], 1099);
  EXPECT_EQ(listed.value()[100]["id"], 2000);
  EXPECT_EQ(server_.requests().back().target,
            "/api/v4/projects?membership=true&order_by=last_activity_at&sort=desc&per_page=100&page=2");
  EXPECT_EQ(server_.requests().back().headers["authorization"], "Bearer gl-token");
}

TEST_F(GitLabProjects, TheRecordKeepsItsValuesUnderTheInterfaceKeys) {
  sign_in({});
  Json fork = project_json(5, "me/fork", "https://gitlab.com/me/fork.git");
  fork["forked_from_project"] = Json{{"id", 1}, {"path_with_namespace", "up/stream"}};
  Json bare = project_json(6);
  bare.erase("description");
  bare.erase("last_activity_at");
  bare["forked_from_project"] = nullptr;
  Json empty = project_json(7);
  empty["description"] = "";
  server_.reply_with(HttpReply{200, Json::array({fork, bare, empty}).dump(), {}});
  auto listed = list_signed_in_gitlab_projects(services());
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(
      listed.value()[0].dump(),
      R"({"id":5,"name":"App 5","pathWithNamespace":"me/fork","description":"Descripción","visibility":"private",)"
      R"("webUrl":"https://gitlab.com/me/fork","httpUrlToRepo":"https://gitlab.com/me/fork.git",)"
      R"("sshUrlToRepo":"git@gitlab.com:me/fork.git","lastActivityAt":"2026-01-02T03:04:05.000Z",)"
      R"("forkedFromProject":{"pathWithNamespace":"up/stream"},"namespace":{"name":"Group","fullPath":"group"}})");
  EXPECT_TRUE(listed.value()[1]["description"].is_null());
  EXPECT_TRUE(listed.value()[1]["lastActivityAt"].is_null());
  EXPECT_TRUE(listed.value()[1]["forkedFromProject"].is_null());
  EXPECT_EQ(listed.value()[2]["description"], "");
}

TEST_F(GitLabProjects, AnyFailureAnswersNoPartialList) {
  sign_in({});
  // A 401 on page 3 drops pages 1 and 2.
  server_.set_handler([](const HttpRequest& request) {
    if (query_value(request.target, "page") == "3") return HttpReply{401, R"({"message":"401 Unauthorized"})", {}};
    return HttpReply{200, page_of(100, 1), {}};
  });
  auto refused = list_signed_in_gitlab_projects(services());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "La sesión de GitLab expiró o ya no es válida. Conecta tu cuenta de nuevo. (401) 401 Unauthorized");

  const char* bad_urls[] = {"https://evil.example/group/app.git", "http://gitlab.com/group/app.git",
                            "https://token@gitlab.com/group/app.git"};
  for (const char* url : bad_urls) {
    Json page = Json::array({project_json(1), project_json(2, "g/x", url)});
    server_.reply_with(HttpReply{200, page.dump(), {}});
    auto listed = list_signed_in_gitlab_projects(services());
    ASSERT_FALSE(listed) << url;
    EXPECT_EQ(listed.error(), "GitLab devolvió una URL de clonación inesperada; no se utilizará.");
  }

  Json missing = project_json(3);
  missing.erase("namespace");
  Json bad_parent = project_json(4);
  bad_parent["forked_from_project"] = Json{{"id", 1}};
  for (const Json& broken : {missing, bad_parent}) {
    server_.reply_with(HttpReply{200, Json::array({project_json(1), broken}).dump(), {}});
    auto listed = list_signed_in_gitlab_projects(services());
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error(), "GitLab devolvió una respuesta que Tarnwick no pudo leer.");
  }
}

TEST_F(GitLabProjects, WithoutASignInNothingIsRequested) {
  auto listed = list_signed_in_gitlab_projects(services());
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error(), "Conecta tu cuenta de GitLab antes de buscar proyectos.");
  EXPECT_TRUE(server_.requests().empty());
}

TEST(GitLabRemote, OnlyPlainHttpsAddressesOfGitLabCount) {
  const std::pair<const char*, bool> cases[] = {
      {"https://gitlab.com/group/app.git", true},
      {"https://gitlab.com:443/group/app.git", true},
      {"https://GitLab.COM/group/app", true},
      {"https://gitlab.com/x", true},
      {"https://gitlab.com:8443/group/app.git", false},
      {"https://user@gitlab.com/group/app.git", false},
      {"https://user:tok@gitlab.com/group/app.git", false},
      {"https://gitlab.com/group/app.git?", false},
      {"https://gitlab.com/group/app.git?x=1", false},
      {"https://gitlab.com/group/app.git#main", false},
      {"http://gitlab.com/group/app.git", false},
      {"https://www.gitlab.com/group/app.git", false},
      {"https://gitlab.com", false},
      {"https://gitlab.com/", false},
      {"git@gitlab.com:group/app.git", false},
      {"ssh://git@gitlab.com/group/app.git", false},
      {" https://gitlab.com/group/app.git", false},
      {"https://gitlab.com\\@evil.example/app.git", false},
      {"https://evil.example\\@gitlab.com/app.git", false},
      {"https://gitlab.com/app\n.git", false},
  };
  for (const auto& [url, accepted] : cases) EXPECT_EQ(is_gitlab_remote(url), accepted) << url;
}

}  // namespace
}  // namespace tw::gitlab
