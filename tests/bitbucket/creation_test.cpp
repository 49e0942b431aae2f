/*
 * Tests creating a Bitbucket repository and publishing its first commit. The fixture registers the
 * answers of a successful creation and replaces the publishing step with a callback that records
 * its `SeedJob`, so those tests cover argument checks, the request sent, and how failures are
 * reported. The publishing step is tested separately with real Git against a local bare
 * repository. The dividing line throughout is the creation request: problems before or during it
 * are errors, while problems preparing or publishing the first commit become a warning on a
 * successful answer.
 */
#include "bitbucket/creation.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../git/git_test_support.h"
#include "fake_bitbucket.h"

namespace tw::bitbucket {
namespace {

namespace fs = std::filesystem;
using bbtest::FakeApi;
using gittest::git_out;
using gittest::TempDir;
using gittest::trimmed;

// The clone link carries a user name, "1234@", so that a test can see it removed from the address
// handed back.
const char* const kCreated = R"({"uuid":"{r}","name":"app","full_name":"team/app","is_private":true,"links":{)"
                             R"("clone":[{"name":"https","href":"https://1234@bitbucket.org/team/app.git"}],)"
                             R"("html":{"href":"https://bitbucket.org/team/app"}}})";

// The plain request asks for no README, template or project, so creating it takes a single POST
// and produces no seed job.
CreationRequest request(std::string name = "app") {
  CreationRequest r;
  r.workspace = "team";
  r.name = std::move(name);
  r.description = "";
  r.is_private = true;
  r.license_year = 2024;
  return r;
}

// Seed folders of this process left in the temporary folder.
std::size_t seed_folders() {
  // The process id in the prefix keeps folders of other test processes running at the same time
  // out of the count.
  const std::string prefix = std::string(kSeedFolderPrefix) + std::to_string(::getpid()) + "-";
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
    if (entry.path().filename().string().starts_with(prefix)) ++count;
  return count;
}

class BitbucketCreation : public ::testing::Test {
 protected:
  void SetUp() override {
    api.on_json("POST repositories/team/app", kCreated);
    api.on_json("GET user", R"({"uuid":"{u}","display_name":"Ana Bitbucket","nickname":"ana"})");
    api.on_json("GET user/emails?pagelen=100",
                R"({"values":[{"email":"ana@bitbucket.example","is_primary":true,"is_confirmed":true}]})");
  }
  // Stands in for the publishing step: the job is recorded for inspection and `seed_result` is
  // returned, so no Git command runs.
  Result<Json> create(const CreationRequest& r) {
    return create_bitbucket_repository(api.service(), r, [this](const SeedJob& job) {
      jobs.push_back(job);
      return seed_result;
    });
  }
  FakeApi api;
  std::vector<SeedJob> jobs;
  // Success by default. A test that wants publishing to fail assigns an error before calling
  // `create`.
  Status seed_result = ok_status();
};

TEST_F(BitbucketCreation, ArgumentsAreCheckedBeforeAnythingIsSent) {
  // Signing in first rules out the missing sign-in as the reason for a refusal.
  api.sign_in(bbtest::oauth_sign_in());
  const std::string kWorkspace = "Selecciona un workspace válido de Bitbucket.";
  const std::string kName = "El nombre debe ser un slug de hasta 62 letras, números, puntos, guiones o guiones bajos.";
  const std::string kDescription = "La descripción debe tener como máximo 350 caracteres y no incluir controles.";
  const std::string kProject = "El proyecto de Bitbucket seleccionado no es válido.";
  struct Case {
    std::function<void(CreationRequest&)> change;
    std::string expected;
  };
  // The lengths sit one past their limits: a name of 63 characters against 62 and a description of
  // 351 against 350. An empty expected text means that the call must fail but its wording is not
  // checked, as for the unknown template and the license year of 0.
  const Case cases[] = {
      {[](CreationRequest& r) { r.workspace = "-team"; }, kWorkspace},
      {[](CreationRequest& r) { r.workspace = "team/x"; }, kWorkspace},
      {[](CreationRequest& r) { r.workspace = "  "; }, kWorkspace},
      {[](CreationRequest& r) { r.workspace = std::string(129, 'w'); }, kWorkspace},
      {[](CreationRequest& r) { r.name = "repo."; }, kName},
      {[](CreationRequest& r) { r.name = ".repo"; }, kName},
      {[](CreationRequest& r) { r.name = "-repo"; }, kName},
      {[](CreationRequest& r) { r.name = "re po"; }, kName},
      {[](CreationRequest& r) { r.name = "répo"; }, kName},
      {[](CreationRequest& r) { r.name = std::string(63, 'n'); }, kName},
      {[](CreationRequest& r) { r.name = "."; }, kName},
      {[](CreationRequest& r) { r.name = ".."; }, kName},
      {[](CreationRequest& r) { r.description = std::string(351, 'd'); }, kDescription},
      {[](CreationRequest& r) { r.description = "line\nbreak"; }, kDescription},
      {[](CreationRequest& r) { r.description = "tab\there"; }, kDescription},
      {[](CreationRequest& r) { r.project_key = "PROJ 1"; }, kProject},
      {[](CreationRequest& r) { r.gitignore_template = "no-such-template"; }, ""},
      {[](CreationRequest& r) {
         r.license_template = "mit";
         r.license_year = 0;
       },
       ""},
  };
  for (const Case& c : cases) {
    // Starting from a fresh valid request means that just the changed fields can cause the
    // refusal.
    CreationRequest r = request();
    c.change(r);
    auto answer = create(r);
    ASSERT_FALSE(answer) << c.expected;
    if (!c.expected.empty()) {
      EXPECT_EQ(answer.error(), c.expected);
    }
  }
  // One count after the loop covers the whole table, so a single row reaching the network would
  // fail here.
  EXPECT_EQ(api.request_count(), 0u);
}

TEST_F(BitbucketCreation, NoSignInIsRefusedBeforeAnyRequest) {
  auto answer = create(request());
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Conecta Bitbucket antes de crear un repositorio.");
  EXPECT_EQ(api.request_count(), 0u);
}

TEST_F(BitbucketCreation, TheBodyHasSortedMembersAndTheNameTravelsInThePath) {
  api.sign_in(bbtest::oauth_sign_in());
  api.on_json("POST repositories/team/My.Repo_1", kCreated);
  CreationRequest r = request("  My.Repo_1 ");
  r.workspace = " team ";
  // After trimming this is exactly 350 characters, though 351 bytes in UTF-8, so it passes only if
  // characters are counted. The newline at the end has to be trimmed before control characters are
  // checked, since one inside the text is refused.
  r.description = std::string(349, 'd') + "é\n";
  r.project_key = "  PROJ-1_A ";
  auto answer = create(r);
  ASSERT_TRUE(answer) << answer.error();
  auto requests = api.requests();
  ASSERT_EQ(requests.size(), 1u) << "no initial files: no identity lookup";
  EXPECT_EQ(requests[0].target, "/2.0/repositories/team/My.Repo_1");
  EXPECT_EQ(requests[0].headers["content-type"], "application/json");
  // The name is absent from the body because the path carries it. Outer spaces are gone from the
  // project key as well.
  EXPECT_EQ(requests[0].body, R"({"description":")" + std::string(349, 'd') +
                                  R"(é","is_private":true,"project":{"key":"PROJ-1_A"},"scm":"git"})");
  EXPECT_TRUE(answer.value()["initializationWarning"].is_null());
  // The user name in the API's clone link has been removed.
  EXPECT_EQ(answer.value()["repository"]["cloneUrl"], "https://bitbucket.org/team/app.git");
  EXPECT_TRUE(jobs.empty());

  // A project key of blanks counts as none: the request is accepted and the body has no project
  // member.
  r.project_key = "   ";
  ASSERT_TRUE(create(r));
  EXPECT_EQ(api.requests().back().body.find("project"), std::string::npos);
}

TEST_F(BitbucketCreation, RefusalsAreExplained) {
  api.sign_in(bbtest::oauth_sign_in());
  struct Case {
    int status;
    std::string message;
    std::string starts;
  };
  // The two 403 rows differ only in the API's message, which decides between the project text and
  // the general one. The 400 and 409 rows share a sentence.
  const Case cases[] = {
      {403, "You can't create repositories under this project",
       "Bitbucket no permite crear repositorios dentro del proyecto seleccionado."},
      {403, "Forbidden", "Bitbucket no autorizó la creación."},
      {400, "bad", "Bitbucket rechazó los datos del repositorio."},
      {409, "exists", "Bitbucket rechazó los datos del repositorio."},
      {401, "expired", "La sesión de Bitbucket no es válida o expiró."},
      {404, "none", "Bitbucket no encontró el recurso"},
      {429, "slow", "Bitbucket limitó temporalmente"},
  };
  for (const Case& c : cases) {
    api.on_json("POST repositories/team/app", Json{{"error", {{"message", c.message}}}}.dump(), c.status);
    auto answer = create(request());
    ASSERT_FALSE(answer);
    EXPECT_TRUE(answer.error().starts_with(c.starts)) << answer.error();
    // Whatever sentence was chosen, the status and the API's own message stay in the text, for
    // example "(409) exists".
    EXPECT_NE(answer.error().find("(" + std::to_string(c.status) + ") " + c.message), std::string::npos);
  }
}

TEST_F(BitbucketCreation, AnAnswerWithoutLinksFailsAndNothingIsSeeded) {
  api.sign_in(bbtest::oauth_sign_in());
  // The POST succeeds here but its answer has no links, so there is no clone address to publish
  // to. The call fails even though a README was requested, and the seed callback is not reached.
  api.on_json("POST repositories/team/app", R"({"name":"app","is_private":true})");
  CreationRequest r = request();
  r.initialize_readme = true;
  auto answer = create(r);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Bitbucket devolvió un repositorio sin enlaces de navegación.");
  EXPECT_TRUE(jobs.empty());
}

TEST_F(BitbucketCreation, SeedingProblemsBecomeWarnings) {
  CreationRequest r = request();
  r.initialize_readme = true;

  // The admin scope does not stand in for `repository:write`. The repository has been created by
  // the time this matters, so the answer is a success that carries a warning.
  api.sign_in(bbtest::oauth_sign_in({"repository", "repository:admin"}));
  auto scope = create(r);
  ASSERT_TRUE(scope) << scope.error();
  EXPECT_EQ(scope.value()["initializationWarning"],
            "El repositorio se creó, pero no se pudo preparar el commit inicial: La aplicación OAuth necesita el "
            "permiso `repository:write` para publicar los archivos iniciales. Vuelve a conectar Bitbucket para "
            "concederlo.");
  // The one request is the POST itself.
  EXPECT_EQ(api.request_count(), 1u) << "no identity lookup without the scope";

  // An API token session lists no scopes and still gets past the scope check, so this attempt goes
  // on to the identity lookup and stops at the empty email list.
  api.sign_in(bbtest::api_token_sign_in());
  api.on_json("GET user/emails?pagelen=100", R"({"values":[]})");
  auto identity = create(r);
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity.value()["initializationWarning"],
            "El repositorio se creó, pero no se pudo preparar el commit inicial: Bitbucket no devolvió un correo "
            "confirmado para esta cuenta.");

  api.on_json("GET user/emails?pagelen=100",
              R"({"values":[{"email":"ana@bitbucket.example","is_primary":true,"is_confirmed":true}]})");
  // The third attempt gets through scope and identity and fails in publishing, which has its own
  // wording followed by the text of the Git error.
  seed_result = Err(std::string("! [rejected] main -> main"));
  auto pushed = create(r);
  ASSERT_TRUE(pushed);
  EXPECT_EQ(pushed.value()["initializationWarning"],
            "El repositorio se creó, pero no se pudo publicar el commit inicial: ! [rejected] main -> main");
  // The first two attempts stopped before the callback, so just the third left a job.
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].clone_url, "https://bitbucket.org/team/app.git");
  EXPECT_EQ(jobs[0].author_name, "Ana Bitbucket");
  EXPECT_EQ(jobs[0].author_email, "ana@bitbucket.example");
  // The job's environment must include this flag with the value 1. Its position among the other
  // variables does not matter.
  bool askpass = false;
  for (const auto& [key, value] : jobs[0].env)
    askpass = askpass || (key == "TARNWICK_BITBUCKET_ASKPASS" && value == "1");
  EXPECT_TRUE(askpass);
  ASSERT_EQ(jobs[0].files.size(), 1u);
  EXPECT_EQ(jobs[0].files[0].name, "README.md");
  // With an empty description the README is just the heading made from the name.
  EXPECT_EQ(jobs[0].files[0].content, "# app\n");
}

TEST(BitbucketSeedCommit, TheFirstCommitReachesTheRemoteUnderTheAccountIdentity) {
  TempDir dir;
  // A bare repository has no working tree, so Git accepts a push to its main branch.
  git_out(dir.path(), {"init", "-q", "--bare", "remote.git"});
  const std::string clone_url = "https://bitbucket.org/team/app.git";
  // Git reaches the local bare repository wherever it is told the Bitbucket address.
  const git::EnvPairs redirect = {{"GIT_CONFIG_COUNT", "1"},
                                  {"GIT_CONFIG_KEY_0", "url.file://" + (dir / "remote.git") + ".insteadOf"},
                                  {"GIT_CONFIG_VALUE_0", clone_url}};
  // Compared again after success, failure and refusal, to show that none of them leaves a
  // temporary folder behind.
  const std::size_t before = seed_folders();
  SeedJob job{clone_url,
              {{"README.md", "# app\n\nDemo\n"}, {".gitignore", "node_modules/\n"}, {"LICENSE", "MIT\n"}},
              "Ana Bitbucket",
              "ana@bitbucket.example",
              redirect};
  // The job keeps its bitbucket.org address, which has to pass the clone address check. Git's
  // `insteadOf` setting, passed through environment variables, swaps it for the local path when
  // Git connects.
  auto published = publish_bitbucket_initial_commit(job, git::system_git());
  ASSERT_TRUE(published) << published.error();
  const std::string remote = dir / "remote.git";
  // Author and committer are both compared, so an identity taken from the machine's own Git
  // settings would show up here.
  EXPECT_EQ(trimmed(git_out(remote, {"log", "-1", "--format=%s|%an|%ae|%cn|%ce", "main"})),
            "Initial commit|Ana Bitbucket|ana@bitbucket.example|Ana Bitbucket|ana@bitbucket.example");
  EXPECT_EQ(git_out(remote, {"show", "main:README.md"}), "# app\n\nDemo\n");
  // Git lists tree entries in byte order, which puts the dot before the capital letters whatever
  // order the job gave them in.
  EXPECT_EQ(trimmed(git_out(remote, {"ls-tree", "--name-only", "main"})), ".gitignore\nLICENSE\nREADME.md");
  EXPECT_EQ(seed_folders(), before);

  SeedJob failing = job;
  // The copied variables are cleared first, otherwise each `GIT_CONFIG_` name would appear twice
  // with different values. The new address leads to a repository that does not exist, so
  // publishing has to fail.
  failing.env = {};
  failing.env.emplace_back("GIT_CONFIG_COUNT", "1");
  failing.env.emplace_back("GIT_CONFIG_KEY_0", "url.file://" + (dir / "missing.git") + ".insteadOf");
  failing.env.emplace_back("GIT_CONFIG_VALUE_0", clone_url);
  EXPECT_FALSE(publish_bitbucket_initial_commit(failing, git::system_git()));
  EXPECT_EQ(seed_folders(), before);

  SeedJob odd = job;
  // A file name that climbs out of the seed folder is refused with its own message.
  odd.files = {{"../escape", "x"}};
  auto refused = publish_bitbucket_initial_commit(odd, git::system_git());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Bitbucket rechazó un nombre de archivo inicial inesperado.");
  SeedJob foreign = job;
  // The clone address is checked too, so a host other than Bitbucket is refused.
  foreign.clone_url = "https://example.com/team/app.git";
  auto bad_url = publish_bitbucket_initial_commit(foreign, git::system_git());
  ASSERT_FALSE(bad_url);
  EXPECT_EQ(bad_url.error(), "Bitbucket devolvió una URL HTTPS de clonación no válida.");
  EXPECT_EQ(seed_folders(), before);
}

TEST(BitbucketCreationBody, MembersInKeyOrder) {
  // An empty description is still sent as a member, whereas a missing project key leaves out the
  // project member altogether.
  EXPECT_EQ(creation_body("", false, std::nullopt), R"({"description":"","is_private":false,"scm":"git"})");
}

}  // namespace
}  // namespace tw::bitbucket
