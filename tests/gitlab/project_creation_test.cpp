// Project creation against a fake API: the field checks before anything is sent, the
// re-checks of the namespace and templates, the request bodies byte for byte, the address
// check of the answer and the seeding commit's warning.
#include "gitlab/project_creation.h"

#include <gtest/gtest.h>

#include "fake_gitlab.h"
#include "gitlab/creation_checks.h"

namespace tw::gitlab {
namespace {

using testing::answer;
using testing::FakeGitLab;
using testing::project_json;
using testsupport::HttpReply;
using testsupport::HttpRequest;

GitLabProjectInput base_input() {
  GitLabProjectInput input;
  input.name = "  Mi App  ";
  input.path = " mi-app ";
  input.description = " Una app ";
  input.visibility = "private";
  input.initialize_readme = false;
  input.default_branch = " main ";
  return input;
}

class GitLabCreation : public FakeGitLab {
 protected:
  void SetUp() override {
    FakeGitLab::SetUp();
    sign_in({"api", "read_user"});
  }

  // A GitLab that offers namespace 12, the Node .gitignore and the MIT licence.
  void serve(Json created = project_json(77, "ana/mi-app", "https://gitlab.com/ana/mi-app.git"),
             int create_status = 201, int commit_status = 201, std::string commit_body = R"({"id":"abc"})") {
    route({{"/api/v4/namespaces", answer(200, R"([{"id":12,"name":"G","full_path":"g","kind":"group"}])")},
           {"/api/v4/templates/gitignores", answer(200, R"([{"key":"Node","name":"Node"}])")},
           {"/api/v4/templates/gitignores/Node", answer(200, R"({"name":"Node","content":"node_modules/\n"})")},
           {"/api/v4/templates/licenses", answer(200, R"([{"key":"mit","name":"MIT License"}])")},
           {"/api/v4/templates/licenses/mit", answer(200, R"({"key":"mit","content":"MIT © Ana\n"})")},
           {"/api/v4/user", answer(200, R"({"id":3,"username":"ana","name":"Ana Pérez"})")},
           {"/api/v4/projects", answer(create_status, created.dump())},
           {"/api/v4/projects/77/repository/commits", answer(commit_status, commit_body)}});
  }

  std::vector<HttpRequest> posts() const {
    std::vector<HttpRequest> out;
    for (const HttpRequest& r : server_.requests())
      if (r.method == "POST") out.push_back(r);
    return out;
  }
};

TEST_F(GitLabCreation, FieldChecksRefuseBeforeAnythingIsRead) {
  store_.fail_read = true;
  const std::string name_error = "El nombre debe tener entre 1 y 255 caracteres y no incluir controles.";
  const std::string path_error =
      "La ruta debe comenzar y terminar con letras o números y usar solo letras, números, puntos, guiones o guiones "
      "bajos.";
  const std::string description_error = "La descripción debe tener como máximo 500 caracteres y no incluir controles.";
  const std::string branch_error = "El nombre de la rama inicial no es válido.";
  std::string long_name;
  for (int i = 0; i < 128; ++i) long_name += "ñ";
  struct Case {
    void (*edit)(GitLabProjectInput&);
    std::string expected;
  };
  const Case cases[] = {
      {[](GitLabProjectInput& in) { in.name = std::string(256, 'a'); }, name_error},
      {[](GitLabProjectInput& in) { in.name = "   "; }, name_error},
      {[](GitLabProjectInput& in) { in.name = "a\tb"; }, name_error},
      {[](GitLabProjectInput& in) { in.name = "a\xC2\x85z"; }, name_error},
      {[](GitLabProjectInput& in) { in.path = "-a"; }, path_error},
      {[](GitLabProjectInput& in) { in.path = "a--b"; }, path_error},
      {[](GitLabProjectInput& in) { in.path = "año"; }, path_error},
      {[](GitLabProjectInput& in) { in.description = std::string(501, 'd'); }, description_error},
      {[](GitLabProjectInput& in) { in.description = "a\nb"; }, description_error},
      {[](GitLabProjectInput& in) { in.visibility = " private"; }, "La visibilidad del proyecto no es válida."},
      {[](GitLabProjectInput& in) { in.visibility = "internal"; }, "La visibilidad del proyecto no es válida."},
      {[](GitLabProjectInput& in) { in.default_branch = "a..b"; }, branch_error},
  };
  for (const Case& c : cases) {
    GitLabProjectInput input = base_input();
    c.edit(input);
    auto created = create_gitlab_project(services(), input);
    ASSERT_FALSE(created) << c.expected;
    EXPECT_EQ(created.error(), c.expected);
  }
  GitLabProjectInput wide = base_input();
  wide.name = long_name + long_name.substr(0, 254);  // 255 characters, 383 bytes
  wide.description = std::string(500, 'd');
  store_.fail_read = false;
  serve();
  EXPECT_TRUE(create_gitlab_project(services(), wide)) << "255 characters and 500 characters pass";
}

TEST(GitLabCreationChecks, PathsAndBranchNames) {
  for (const char* path : {"a", "a1", "my-project", "a.b_c"}) EXPECT_TRUE(is_valid_project_path(path)) << path;
  for (const char* path : {"-a", "a-", "a--b", "a._b", "ñ", ""}) EXPECT_FALSE(is_valid_project_path(path)) << path;
  EXPECT_TRUE(is_valid_project_path(std::string(255, 'a')));
  EXPECT_FALSE(is_valid_project_path(std::string(256, 'a')));

  for (const char* ok : {"main", "feature/x", "feature//x", "@"}) EXPECT_TRUE(is_valid_git_ref_name(ok)) << ok;
  for (const char* bad : {"a/.b", "a.lock", "a/b.lock", "a..b", "a@{b", "a~1", "/a", "a/", "a.", "a b", "a^", "a:b",
                          "a?", "a*", "a[", "a\\b", "a\x7f", ""})
    EXPECT_FALSE(is_valid_git_ref_name(bad)) << bad;
  std::string two_byte;
  for (int i = 0; i < 128; ++i) two_byte += "é";
  EXPECT_FALSE(is_valid_git_ref_name(two_byte));
  EXPECT_TRUE(is_valid_git_ref_name(two_byte.substr(2)));
}

TEST_F(GitLabCreation, AProjectWithoutFilesSendsNoCommit) {
  serve();
  auto created = create_gitlab_project(services(), base_input());
  ASSERT_TRUE(created) << created.error();
  ASSERT_EQ(posts().size(), 1u);
  EXPECT_EQ(
      posts()[0].body,
      R"({"description":"Una app","initialize_with_readme":false,"name":"Mi App","path":"mi-app","visibility":"private"})");
  EXPECT_EQ(posts()[0].headers["content-type"], "application/json");
  EXPECT_EQ(posts()[0].headers["authorization"], "Bearer gl-token");
  EXPECT_TRUE(created.value()["initializationWarning"].is_null());
  EXPECT_EQ(created.value()["project"]["httpUrlToRepo"], "https://gitlab.com/ana/mi-app.git");
  EXPECT_EQ(created.value().begin().key(), "project");
}

TEST_F(GitLabCreation, TemplatesWithoutAReadmeForceOneAndDeleteIt) {
  serve();
  GitLabProjectInput input = base_input();
  input.gitignore_template = "Node";
  input.namespace_id = 12;
  auto created = create_gitlab_project(services(), input);
  ASSERT_TRUE(created) << created.error();
  ASSERT_EQ(posts().size(), 2u);
  EXPECT_EQ(posts()[0].body,
            R"({"default_branch":"main","description":"Una app","initialize_with_readme":true,"name":"Mi App",)"
            R"("namespace_id":12,"path":"mi-app","visibility":"private"})");
  EXPECT_EQ(posts()[1].target, "/api/v4/projects/77/repository/commits");
  EXPECT_EQ(posts()[1].body, R"({"actions":[{"action":"create","content":"node_modules/\n","file_path":".gitignore"},)"
                             R"({"action":"delete","file_path":"README.md"}],"branch":"main",)"
                             R"("commit_message":"chore: add initial project files"})");
  EXPECT_EQ(targets(),
            (std::vector<std::string>{"GET /api/v4/namespaces?per_page=100&page=1", "GET /api/v4/templates/gitignores",
                                      "GET /api/v4/templates/gitignores/Node", "POST /api/v4/projects",
                                      "POST /api/v4/projects/77/repository/commits"}));
}

TEST_F(GitLabCreation, ALicenceAndBothJobsWithAReadme) {
  serve();
  GitLabProjectInput input = base_input();
  input.initialize_readme = true;
  input.license_template = "mit";
  input.enable_sast = true;
  input.enable_secret_detection = true;
  auto created = create_gitlab_project(services(), input);
  ASSERT_TRUE(created) << created.error();
  EXPECT_EQ(posts()[1].body,
            R"({"actions":[{"action":"create","content":"MIT © Ana\n","file_path":"LICENSE"},)"
            R"({"action":"create","content":"include:\n  - template: Jobs/SAST.gitlab-ci.yml\n)"
            R"(  - template: Security/Secret-Detection.gitlab-ci.yml\n","file_path":".gitlab-ci.yml"}],)"
            R"("branch":"main","commit_message":"chore: add initial project files"})");
  EXPECT_EQ(targets()[1], "GET /api/v4/user");
  EXPECT_EQ(targets()[2], "GET /api/v4/templates/licenses/mit?fullname=Ana+P%C3%A9rez&project=Mi+App");
  EXPECT_EQ(gitlab_ci_text(false, true), "include:\n  - template: Security/Secret-Detection.gitlab-ci.yml\n");
}

TEST_F(GitLabCreation, StaleChoicesAndReadOnlySessionsFailBeforeCreation) {
  serve();
  struct Case {
    void (*edit)(GitLabProjectInput&);
    std::string expected;
  };
  const Case cases[] = {
      {[](GitLabProjectInput& in) { in.namespace_id = 13; },
       "El espacio seleccionado ya no está disponible en GitLab. Actualiza las opciones e inténtalo de nuevo."},
      {[](GitLabProjectInput& in) { in.gitignore_template = ""; },
       "La plantilla .gitignore seleccionada ya no está disponible."},
      {[](GitLabProjectInput& in) { in.gitignore_template = "node"; },
       "La plantilla .gitignore seleccionada ya no está disponible."},
      {[](GitLabProjectInput& in) { in.license_template = "gpl"; }, "La licencia seleccionada ya no está disponible."},
  };
  for (const Case& c : cases) {
    GitLabProjectInput input = base_input();
    c.edit(input);
    auto created = create_gitlab_project(services(), input);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error(), c.expected);
  }
  sign_in({"read_api", "read_user"});
  auto refused = create_gitlab_project(services(), base_input());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "La sesión de GitLab todavía tiene permisos de solo lectura. Ve a Ajustes → Integraciones y elige "
            "«Actualizar permisos» para autorizar la creación de proyectos.");
  EXPECT_TRUE(posts().empty());
}

TEST_F(GitLabCreation, RefusedCreationsAreExplainedByStatus) {
  const std::string denied =
      "GitLab no autorizó la creación. Comprueba que la aplicación tenga habilitado el alcance `api` y que tu cuenta "
      "pueda crear proyectos en el espacio elegido. Detalle: GitLab no autorizó la consulta. Revisa el acceso de la "
      "aplicación y del proyecto. (403) no";
  const std::string rejected =
      "GitLab rechazó los datos. Comprueba que la ruta esté disponible y que tengas permiso en el espacio "
      "seleccionado. Detalle: GitLab no pudo completar la solicitud. (";
  const std::pair<int, std::string> cases[] = {
      {403, denied},
      {400, rejected + "400) no"},
      {422, rejected + "422) no"},
      {401, "La sesión de GitLab expiró o ya no es válida. Conecta tu cuenta de nuevo. (401) no"},
      {404, "GitLab no encontró el recurso o la cuenta no tiene acceso. (404) no"},
      {500, "GitLab no pudo completar la solicitud. (500) no"},
  };
  for (const auto& [status, expected] : cases) {
    serve(Json{{"message", "no"}}, status);
    auto created = create_gitlab_project(services(), base_input());
    ASSERT_FALSE(created) << status;
    EXPECT_EQ(created.error(), expected);
  }
}

TEST_F(GitLabCreation, UnexpectedAddressesFailAndSkipTheSeeding) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://evil.example/ana/mi-app", "https://gitlab.com/ana/mi-app.git"},
      {"https://gitlab.com/ana/mi-app?x", "https://gitlab.com/ana/mi-app.git"},
      {"https://gitlab.com:8443/ana/mi-app", "https://gitlab.com/ana/mi-app.git"},
      {"https://gitlab.com/", "https://gitlab.com/ana/mi-app.git"},
      {"https://gitlab.com\\@evil.example/ana", "https://gitlab.com/ana/mi-app.git"},
      {"https://gitlab.com/ana/mi-app", "https://evil.example/ana/mi-app.git"},
  };
  for (const auto& [web, http] : cases) {
    Json project = project_json(77, "ana/mi-app", http);
    project["web_url"] = web;
    serve(project);
    GitLabProjectInput input = base_input();
    input.enable_sast = true;
    const std::size_t before = posts().size();
    auto created = create_gitlab_project(services(), input);
    ASSERT_FALSE(created) << web;
    EXPECT_EQ(created.error(), "GitLab devolvió direcciones inesperadas para el proyecto; no se abrirán ni clonarán.");
    EXPECT_EQ(posts().size() - before, 1u) << "no seeding commit after a refused address";
  }
}

TEST_F(GitLabCreation, AFailedSeedingIsOnlyAWarning) {
  const std::string lead =
      "El proyecto se creó, pero GitLab no pudo agregar todos los archivos iniciales. Puedes agregarlos luego desde el "
      "repositorio. Detalle: ";
  const std::tuple<int, std::string, std::string> cases[] = {
      {400, R"({"message":"A file with this name already exists"})",
       lead + "GitLab no pudo completar la solicitud. (400) A file with this name already exists"},
      {201, "no json", lead + "GitLab devolvió una respuesta que Tarnwick no pudo leer."},
      {201, "[1]", ""},
  };
  for (const auto& [status, body, warning] : cases) {
    serve(project_json(77, "ana/mi-app", "https://gitlab.com/ana/mi-app.git"), 201, status, body);
    GitLabProjectInput input = base_input();
    input.enable_secret_detection = true;
    auto created = create_gitlab_project(services(), input);
    ASSERT_TRUE(created) << created.error();
    if (warning.empty()) {
      EXPECT_TRUE(created.value()["initializationWarning"].is_null());
    } else {
      EXPECT_EQ(created.value()["initializationWarning"], warning);
    }
    EXPECT_EQ(created.value()["project"]["id"], 77);
  }
}

}  // namespace
}  // namespace tw::gitlab
