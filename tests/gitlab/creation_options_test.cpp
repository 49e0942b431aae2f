// The creation options: the scope rule before any request, namespace paging and sorting,
// the template catalogues and the answer's shape.
#include "gitlab/creation_options.h"

#include <gtest/gtest.h>

#include "fake_gitlab.h"

namespace tw::gitlab {
namespace {

using testing::answer;
using testing::FakeGitLab;
using testing::query_value;
using testsupport::HttpReply;
using testsupport::HttpRequest;

Json namespace_json(std::uint64_t id, const std::string& full_path) {
  return Json{{"id", id}, {"name", full_path}, {"full_path", full_path}, {"kind", "group"}, {"extra", true}};
}

class GitLabCreationOptions : public FakeGitLab {};

TEST_F(GitLabCreationOptions, WithoutTheApiScopeNothingIsRequested) {
  auto none = list_gitlab_project_creation_options(services());
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "Conecta tu cuenta de GitLab antes de continuar.");
  for (std::vector<std::string> scopes : {std::vector<std::string>{"read_api", "read_user"}, {"API"}, {}}) {
    sign_in(scopes);
    auto refused = list_gitlab_project_creation_options(services());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              "La sesión de GitLab necesita el alcance `api` para consultar las opciones de creación.");
  }
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(GitLabCreationOptions, TheAnswerHoldsSortedNamespacesAndBothCataloguesInOrder) {
  sign_in({"api"});
  const Json namespaces =
      Json::array({namespace_json(1, "group/sub"), namespace_json(2, "group-x"), namespace_json(3, "group"),
                   namespace_json(0, "Zeta"), namespace_json(4, "alpha"), namespace_json(5, "group")});
  route({{"/api/v4/namespaces", answer(200, namespaces.dump())},
         {"/api/v4/templates/gitignores", answer(200, R"([{"key":"Node","name":"Node"},{"key":"C","name":"C"}])")},
         {"/api/v4/templates/licenses", answer(200, "[]")}});
  auto options = list_gitlab_project_creation_options(services());
  ASSERT_TRUE(options) << options.error();
  EXPECT_EQ(options.value().dump(),
            R"({"namespaces":[{"id":0,"name":"Zeta","fullPath":"Zeta","kind":"group"},)"
            R"({"id":4,"name":"alpha","fullPath":"alpha","kind":"group"},)"
            R"({"id":3,"name":"group","fullPath":"group","kind":"group"},)"
            R"({"id":5,"name":"group","fullPath":"group","kind":"group"},)"
            R"({"id":2,"name":"group-x","fullPath":"group-x","kind":"group"},)"
            R"({"id":1,"name":"group/sub","fullPath":"group/sub","kind":"group"}],)"
            R"("gitignoreTemplates":[{"key":"Node","name":"Node"},{"key":"C","name":"C"}],"licenses":[]})");
  EXPECT_EQ(targets(),
            (std::vector<std::string>{"GET /api/v4/namespaces?per_page=100&page=1", "GET /api/v4/templates/gitignores",
                                      "GET /api/v4/templates/licenses"}));
}

TEST_F(GitLabCreationOptions, NamespacePagesStopAtAShortPageOrAfterTheTenth) {
  sign_in({"api"});
  for (std::size_t full_pages : {1u, 10u, 11u}) {
    server_.set_handler([full_pages](const HttpRequest& request) {
      if (request.target.starts_with("/api/v4/templates")) return HttpReply{200, "[]", {}};
      const std::size_t page = std::stoul(query_value(request.target, "page"));
      Json list = Json::array();
      if (page <= full_pages)
        for (std::size_t i = 0; i < 100; ++i) list.push_back(namespace_json(page * 1000 + i, "n"));
      return HttpReply{200, list.dump(), {}};
    });
    const std::size_t before = server_.requests().size();
    auto options = list_gitlab_project_creation_options(services());
    ASSERT_TRUE(options) << options.error();
    const std::size_t expected_pages = std::min<std::size_t>(full_pages + 1, 10);
    EXPECT_EQ(server_.requests().size() - before, expected_pages + 2);
    EXPECT_EQ(options.value()["namespaces"].size(), std::min<std::size_t>(full_pages, 10) * 100);
  }
}

TEST_F(GitLabCreationOptions, TheFirstFailureEndsTheCommand) {
  sign_in({"api"});
  struct Case {
    std::string namespaces;
    int gitignore_status;
    std::string expected;
    std::size_t requests;
  };
  const std::string unreadable = "GitLab devolvió una respuesta que Tarnwick no pudo leer.";
  const Case cases[] = {
      {R"([{"id":-1,"name":"a","full_path":"a","kind":"user"}])", 200, unreadable, 1},
      {R"([{"id":1.5,"name":"a","full_path":"a","kind":"user"}])", 200, unreadable, 1},
      {R"([{"id":1,"name":"a","full_path":"a"}])", 200, unreadable, 1},
      {R"([{"id":1,"name":"a","full_path":"a","kind":null}])", 200, unreadable, 1},
      {"[]", 403,
       "GitLab no autorizó la consulta. Revisa el acceso de la aplicación y del proyecto. (403) GitLab no devolvió más "
       "detalles.",
       2},
  };
  for (const Case& c : cases) {
    route({{"/api/v4/namespaces", answer(200, c.namespaces)},
           {"/api/v4/templates/gitignores", answer(c.gitignore_status, "[]")},
           {"/api/v4/templates/licenses", answer(200, "[]")}});
    const std::size_t before = server_.requests().size();
    auto options = list_gitlab_project_creation_options(services());
    ASSERT_FALSE(options) << c.namespaces;
    EXPECT_EQ(options.error(), c.expected);
    EXPECT_EQ(server_.requests().size() - before, c.requests);
  }
}

}  // namespace
}  // namespace tw::gitlab
