// The Bitbucket commands against the real credential store (a private keyring only): what
// they answer without a stored sign-in, and the disconnect removing every entry.
#include <gtest/gtest.h>

#include "../credentials/keyring_fixture.h"
#include "app/headless_app.h"
#include "credentials/bitbucket_store.h"
#include "credentials/store.h"
#include "fake_bitbucket.h"

namespace tw::bitbucket {
namespace {

class BitbucketKeyring : public credtest::KeyringTest {};

TEST_F(BitbucketKeyring, WithoutASignInEachCommandSaysWhatToDo) {
  HeadlessApp app;
  const std::pair<std::string, std::string> cases[] = {
      {"bitbucket_list_workspaces", "Conecta Bitbucket antes de buscar workspaces."},
      {"bitbucket_list_repositories", "Conecta Bitbucket antes de buscar repositorios."},
      {"bitbucket_current_commit_identity", "Conecta Bitbucket para sugerir una identidad de commit."},
  };
  for (const auto& [name, error] : cases) {
    auto answer = app.call(name, Json::object());
    ASSERT_FALSE(answer) << name;
    EXPECT_EQ(answer.error(), error);
    // The kind GitHub and GitLab give the same case: the screens ask for a sign-in on it.
    EXPECT_EQ(kind_name(answer.error_kind()), kind_name(ErrKind::Authentication)) << name;
  }
  auto created = app.call("bitbucket_create_repository", {{"workspace", "team"},
                                                          {"name", "app"},
                                                          {"description", ""},
                                                          {"isPrivate", true},
                                                          {"initializeReadme", false},
                                                          {"licenseYear", 2024}});
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error(), "Conecta Bitbucket antes de crear un repositorio.");
  auto status = app.call("bitbucket_auth_status", Json::object());
  ASSERT_TRUE(status);
  EXPECT_EQ(status.value()["credentialStored"], false);
  EXPECT_TRUE(status.value()["error"].is_null());
}

TEST_F(BitbucketKeyring, DisconnectRemovesEveryEntryAndAnswersNull) {
  ASSERT_TRUE(credentials::save_bitbucket_credential(bbtest::oauth_sign_in(), store()));
  put(credentials::kBitbucketService, "left-over", "x");
  HeadlessApp app;
  auto answer = app.call("bitbucket_auth_disconnect", Json::object());
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_TRUE(answer.value().is_null());
  auto loaded = credentials::load_stored_bitbucket_credential(store());
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded.value());
  EXPECT_FALSE(get(credentials::kBitbucketService, "left-over"));
  auto again = app.call("bitbucket_auth_disconnect", Json::object());
  EXPECT_TRUE(again) << "nothing stored is not an error";
}

}  // namespace
}  // namespace tw::bitbucket
