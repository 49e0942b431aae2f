// The GitHub commands that touch the system's secret store, through the real dispatcher and
// a private keyring (dbus-run-session): disconnect removes the stored sign-in and clears the
// flow, and the status answers null without any request when nothing is stored.
#include <gtest/gtest.h>

#include "../credentials/keyring_fixture.h"
#include "app/headless_app.h"
#include "credentials/stored_sign_ins.h"
#include "github/auth_state.h"

namespace tw::credtest {
namespace {

class GitHubKeyring : public KeyringTest {};

TEST_F(GitHubKeyring, DisconnectRemovesTheStoredSignInAndTheFlow) {
  ASSERT_TRUE(credentials::save_github_credential({"gho_stored", "ghr", 4'000'000'000, std::nullopt}));
  put(credentials::kGitHubService, "github.com-left-over", "x");
  HeadlessApp app;
  (*app.states().find<GitHubAuthState>()->lock())->flow_id = "flow-a";

  auto done = app.call("github_disconnect", Json::object());
  ASSERT_TRUE(done.ok()) << done.error();
  EXPECT_TRUE(done.value().is_null());
  EXPECT_FALSE((*app.states().find<GitHubAuthState>()->lock())->flow_id);
  auto loaded = credentials::load_stored_github_credential();
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded.value());
  EXPECT_FALSE(get(credentials::kGitHubService, "github.com-left-over"));

  auto again = app.call("github_disconnect", Json::object());
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_TRUE(again.value().is_null());
}

TEST_F(GitHubKeyring, StatusWithNothingStoredIsNullAndTheListingsAskToConnect) {
  HeadlessApp app;
  auto status = app.call("github_auth_status", Json::object());
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_TRUE(status.value().is_null());
  const std::pair<std::string, std::string> cases[] = {
      {"github_list_repositories", "Conecta tu cuenta de GitHub antes de buscar repositorios."},
      {"github_list_organizations", "Conecta tu cuenta de GitHub antes de buscar organizaciones."},
      {"github_list_repository_creation_options", "Conecta tu cuenta de GitHub antes de continuar."},
  };
  for (const auto& [name, sentence] : cases) {
    auto answer = app.call(name, Json::object());
    ASSERT_FALSE(answer.ok()) << name;
    EXPECT_EQ(answer.error(), sentence);
  }
}

}  // namespace
}  // namespace tw::credtest
