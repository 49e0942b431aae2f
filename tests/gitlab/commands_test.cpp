// The GitLab commands through the real dispatcher and the real (private) credential store:
// the answers that need no request to GitLab, and the refusals made before any request.
#include <gtest/gtest.h>

#include "../credentials/broker_env_fixture.h"
#include "../credentials/keyring_fixture.h"
#include "app/headless_app.h"
#include "credentials/stored_sign_ins.h"

namespace tw::gitlab {
namespace {

class StoredSignInsGitLabCommands : public credtest::KeyringTest {
 protected:
  HeadlessApp app;
  brokertest::BrokerUrlVariable broker;
};

TEST_F(StoredSignInsGitLabCommands, AnswersWithoutASignIn) {
  broker.unset();
  auto status = app.call("gitlab_auth_status", Json::object());
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(status.value().dump(), R"({"configured":true,"account":null,"canCreateProjects":false,"error":null})");
  const std::pair<const char*, std::string> refusals[] = {
      {"gitlab_list_projects", "Conecta tu cuenta de GitLab antes de buscar proyectos."},
      {"gitlab_list_project_creation_options", "Conecta tu cuenta de GitLab antes de continuar."},
  };
  for (const auto& [name, expected] : refusals) {
    auto answer = app.call(name, Json::object());
    ASSERT_FALSE(answer) << name;
    EXPECT_EQ(answer.error(), expected);
  }
  auto profile = app.call("gitlab_get_user_profile", {{"userId", "42"}});
  ASSERT_TRUE(profile);
  EXPECT_TRUE(profile.value().is_null());
  auto clone = app.call("gitlab_clone_repository", {{"url", "https://gitlab.com/a/b.git"},
                                                    {"destination", "/tmp"},
                                                    {"repositoryName", "b"},
                                                    {"shallow", false},
                                                    {"sparse", false}});
  ASSERT_FALSE(clone);
  EXPECT_EQ(clone.error(), "Conecta tu cuenta de GitLab antes de clonar proyectos privados.");
}

TEST_F(StoredSignInsGitLabCommands, ReadOnlySignInsAndBadArgumentsAreRefusedBeforeAnyRequest) {
  ASSERT_TRUE(credentials::save_gitlab_credential({"gl-token", "gl-refresh", 4'000'000'000, {"read_api"}}));
  Json create = {{"name", "App"},
                 {"path", "app"},
                 {"description", ""},
                 {"visibility", "public"},
                 {"initializeReadme", true},
                 {"defaultBranch", "main"},
                 {"namespaceId", nullptr},
                 {"enableSast", false},
                 {"enableSecretDetection", false}};
  auto refused = app.call("gitlab_create_project", create);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().rfind("La sesión de GitLab todavía tiene permisos de solo lectura.", 0), 0u);
  create["visibility"] = "internal";
  auto bad = app.call("gitlab_create_project", create);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "La visibilidad del proyecto no es válida.");
  auto options = app.call("gitlab_list_project_creation_options", Json::object());
  ASSERT_FALSE(options);
  EXPECT_EQ(options.error(), "La sesión de GitLab necesita el alcance `api` para consultar las opciones de creación.");
  auto id = app.call("gitlab_get_user_profile", {{"userId", "0"}});
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error(), "El identificador del usuario de GitLab no es válido.");
  auto clone = app.call("gitlab_clone_repository", {{"url", "https://gitlab.example/a/b.git"},
                                                    {"destination", "/tmp"},
                                                    {"repositoryName", "b"},
                                                    {"shallow", false},
                                                    {"sparse", false}});
  ASSERT_FALSE(clone);
  EXPECT_EQ(clone.error(), "La URL debe ser un remoto HTTPS válido de gitlab.com.");

  auto cancel = app.call("gitlab_auth_cancel", {{"flowId", "not-active"}});
  ASSERT_TRUE(cancel);
  EXPECT_TRUE(cancel.value().is_null());
  auto disconnect = app.call("gitlab_auth_disconnect", Json::object());
  ASSERT_TRUE(disconnect) << disconnect.error();
  EXPECT_TRUE(disconnect.value().is_null());
  auto gone = credentials::load_stored_gitlab_credential();
  ASSERT_TRUE(gone);
  EXPECT_FALSE(gone.value());
  auto begin = app.call("gitlab_auth_begin", {{"flowId", ""}});
  ASSERT_FALSE(begin);
  EXPECT_EQ(begin.error(), "El identificador de inicio de sesión no es válido.");
}

}  // namespace
}  // namespace tw::gitlab
