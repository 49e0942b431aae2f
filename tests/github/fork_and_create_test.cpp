// Forks and repository creation against a fake GitHub: the request and its body, the checks
// made before the sign-in is read, and the sentences that explain 403 and 422 refusals.
#include <gtest/gtest.h>

#include "github/create_repository.h"
#include "github/fork.h"
#include "github_fixture.h"
#include "sample_records.h"

namespace tw::githubtest {
namespace {

const std::string kBadPath = "El remoto no contiene un owner o repositorio de GitHub válido.";
const std::string kBadName =
    "El nombre debe tener de 1 a 100 caracteres y usar solo letras, números, puntos, guiones o guiones bajos; no "
    "puede empezar con punto o guion.";
const std::string kBadDescription = "La descripción debe tener como máximo 350 caracteres y no incluir controles.";
const std::string k403 =
    "GitHub rechazó la acción. Revisa los permisos del token y el acceso al repositorio. (403) Nope";
const std::string k422 =
    "GitHub no pudo completar la solicitud. Revisa las ramas y los datos del Pull Request. (422) name already exists";

class GitHubForkAndCreate : public GitHubApiTest {
 protected:
  void SetUp() override {
    GitHubApiTest::SetUp();
    sign_in("gho_make");
  }
  github::CreateRepositoryArgs args(std::string name, std::string description = "") {
    github::CreateRepositoryArgs a;
    a.name = std::move(name);
    a.description = std::move(description);
    return a;
  }
};

TEST_F(GitHubForkAndCreate, AForkWithoutOrganisationHasNoBodyAndAnswersTheRecord) {
  Json fork = sample_repository(9, "ana", "demo");
  fork["fork"] = true;
  fork["parent"] = Json{{"full_name", "eva/demo"}};
  server_.reply_with(HttpReply{202, fork.dump(), {}});
  for (const std::optional<std::string>& organization :
       {std::optional<std::string>(), std::optional<std::string>(" \t\u3000")}) {
    auto forked = github::fork_repository(api(), "eva", "demo", organization);
    ASSERT_TRUE(forked) << forked.error();
    EXPECT_EQ(forked.value()["parent"].dump(), R"({"fullName":"eva/demo"})");
    const HttpRequest sent = server_.requests().back();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.target, "/repos/eva/demo/forks");
    EXPECT_EQ(sent.body, "");
    EXPECT_FALSE(sent.headers.contains("content-type"));
  }
}

TEST_F(GitHubForkAndCreate, AnOrganisationIsTrimmedAndChecked) {
  answer(200, sample_repository(9, "acme", "demo").dump());
  auto forked = github::fork_repository(api(), "eva", "demo", "  acme \n");
  ASSERT_TRUE(forked) << forked.error();
  EXPECT_EQ(server_.requests().back().body, R"({"organization":"acme"})");
  EXPECT_EQ(server_.requests().back().headers.at("content-type"), "application/json");

  const std::size_t before = server_.requests().size();
  store_.reads = 0;
  const std::tuple<std::string, std::string, std::optional<std::string>> bad[] = {
      {"eva", "demo", "ac/me"},
      {"eva", "demo", ".."},
      {"e va", "demo", std::nullopt},
      {"eva", "", "acme"},
      {"eva", "demo", std::string(101, 'x')}};
  for (const auto& [owner, repository, organization] : bad) {
    auto refused = github::fork_repository(api(), owner, repository, organization);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), kBadPath);
  }
  EXPECT_EQ(store_.reads, 0);
  EXPECT_EQ(server_.requests().size(), before);
}

TEST_F(GitHubForkAndCreate, ForkRefusalsAreExplainedFor403And422Only) {
  struct Case {
    int status;
    std::string message;
    std::string expected;
  };
  const Case cases[] = {
      {403, "Nope",
       "GitHub no autorizó crear el fork. La GitHub App necesita permiso de Administración (escritura) y Contenidos "
       "(lectura), además de estar instalada en las cuentas de origen y destino con acceso a sus repositorios. "
       "Detalle: " +
           k403},
      {422, "name already exists",
       "GitHub no pudo crear el fork. Puede que ya exista en ese destino o que el repositorio no permita bifurcarse "
       "allí. Detalle: " +
           k422},
      {401, "Bad credentials",
       "La autorización de GitHub no es válida o expiró. Conecta tu cuenta de nuevo. (401) Bad credentials"},
      // The answer's status decides, not the words: a 500 whose detail holds "(403)" is a 500.
      {500, "upstream said (403)", "GitHub no pudo completar la solicitud. (500) upstream said (403)"},
  };
  for (const Case& c : cases) {
    answer(c.status, Json{{"message", c.message}}.dump());
    auto refused = github::fork_repository(api(), "eva", "demo", std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), c.expected);
  }
  ASSERT_TRUE(credentials::delete_stored_github_credential(store_));
  auto unsigned_in = github::fork_repository(api(), "eva", "demo", std::nullopt);
  ASSERT_FALSE(unsigned_in);
  EXPECT_EQ(unsigned_in.error(), "Conecta tu cuenta de GitHub antes de crear un fork.");
}

TEST_F(GitHubForkAndCreate, CreationSendsTheTrimmedFieldsAndOnlyTheTemplatesGiven) {
  answer(201, sample_repository(77, "ana", "demo").dump());
  github::CreateRepositoryArgs a = args("  demo  ", "  Una descripción  ");
  a.is_private = false;
  a.initialize_readme = true;
  a.gitignore_template = " C++ ";
  a.license_template = "mit";
  auto created = github::create_repository(api(), a);
  ASSERT_TRUE(created) << created.error();
  EXPECT_EQ(created.value()["id"], 77);
  HttpRequest sent = server_.requests().back();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, "/user/repos");
  EXPECT_EQ(sent.body, R"({"name":"demo","description":"Una descripción","private":false,"auto_init":true,)"
                       R"("gitignore_template":"C++","license_template":"mit"})");

  auto plain = github::create_repository(api(), args("demo", "   "));
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_EQ(server_.requests().back().body, R"({"name":"demo","description":"","private":true,"auto_init":false})");
}

TEST_F(GitHubForkAndCreate, NameAndDescriptionRules) {
  answer(201, sample_repository(1).dump());
  const std::string longest = std::string(97, 'a') + "-_Z";
  const std::pair<std::string, bool> names[] = {
      {longest, true},  {"a", true},          {"a.b-c_d", true}, {std::string(101, 'a'), false},
      {"", false},      {"   ", false},       {"demo.", false},  {"-demo", false},
      {".demo", false}, {"de mo", false},     {"..", false},     {"demó", false},
      {"a/b", false},   {" ok-name\t", true},
  };
  for (const auto& [name, valid] : names) {
    auto created = github::create_repository(api(), args(name));
    EXPECT_EQ(created.ok(), valid) << "'" << name << "'";
    if (!valid && !created.ok()) {
      EXPECT_EQ(created.error(), kBadName);
    }
  }
  std::string accented;
  for (int i = 0; i < 350; ++i) accented += "é";
  const std::pair<std::string, bool> descriptions[] = {
      {accented, true},     {accented + "a", false}, {"línea\nnueva", false},
      {"tab\there", false}, {"a\u0085b", false},     {"  " + accented + "  ", true},
  };
  for (const auto& [description, valid] : descriptions) {
    auto created = github::create_repository(api(), args("demo", description));
    EXPECT_EQ(created.ok(), valid) << description.size();
    if (!valid && !created.ok()) {
      EXPECT_EQ(created.error(), kBadDescription);
    }
  }
}

TEST_F(GitHubForkAndCreate, NameAndDescriptionComeBeforeTheSignInTemplatesAfterIt) {
  ASSERT_TRUE(credentials::delete_stored_github_credential(store_));
  auto bad_name = github::create_repository(api(), args("-x"));
  ASSERT_FALSE(bad_name);
  EXPECT_EQ(bad_name.error(), kBadName);
  github::CreateRepositoryArgs bad_template = args("demo");
  bad_template.gitignore_template = "";
  auto unsigned_in = github::create_repository(api(), bad_template);
  ASSERT_FALSE(unsigned_in);
  EXPECT_EQ(unsigned_in.error(), "Conecta tu cuenta de GitHub antes de crear un repositorio.");

  sign_in("gho_make");
  struct Case {
    std::optional<std::string> gitignore;
    std::optional<std::string> license;
    std::string expected;
  };
  const Case cases[] = {
      {"", std::nullopt, "La plantilla de .gitignore no es válida."},
      {"  ", "mit", "La plantilla de .gitignore no es válida."},
      {std::string(101, 'x'), std::nullopt, "La plantilla de .gitignore no es válida."},
      {"C++", "mi\x7ft", "La plantilla de licencia no es válida."},
      {std::nullopt, "", "La plantilla de licencia no es válida."},
  };
  for (const Case& c : cases) {
    github::CreateRepositoryArgs a = args("demo");
    a.gitignore_template = c.gitignore;
    a.license_template = c.license;
    auto refused = github::create_repository(api(), a);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), c.expected);
  }
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(GitHubForkAndCreate, CreationRefusalsAreExplainedFor403And422) {
  struct Case {
    int status;
    std::string message;
    std::string expected;
  };
  const Case cases[] = {
      {403, "Nope",
       "GitHub no autorizó la creación. La GitHub App de Tarnwick necesita el permiso «Repository creation: write»; "
       "después de actualizarlo, vuelve a autorizar la app. Detalle: " +
           k403},
      {422, "name already exists",
       "GitHub rechazó los datos. Puede que ya exista un repositorio con ese nombre o que la solicitud no sea válida. "
       "Detalle: " +
           k422},
      {404, "Not Found", "GitHub no encontró el recurso o el token no tiene acceso a él. (404) Not Found"},
  };
  for (const Case& c : cases) {
    answer(c.status, Json{{"message", c.message}}.dump());
    auto refused = github::create_repository(api(), args("demo"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), c.expected);
  }
  answer(201, "{}");
  auto unreadable = github::create_repository(api(), args("demo"));
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(), "GitHub devolvió una respuesta que Tarnwick no pudo leer.");
}

}  // namespace
}  // namespace tw::githubtest
