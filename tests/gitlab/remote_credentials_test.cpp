// GitLab's answer to the fetch credential seam: which remotes get the askpass pairs.
#include "gitlab/remote_credentials.h"

#include <gtest/gtest.h>

#include "credentials/git_credential_env.h"
#include "fake_gitlab.h"

namespace tw::gitlab {
namespace {

using testing::FakeGitLab;

class GitLabFetchCredentials : public FakeGitLab {
 protected:
  std::optional<git::CredentialEnvironment> ask(const std::string& url) {
    return gitlab_fetch_environment(git::GitRemote{"origin", url, url}, store_);
  }
};

TEST_F(GitLabFetchCredentials, OnlyGitLabRemotesWithAReadableSignInGetThePairs) {
  // Not GitLab's: no attempt, and the sign-in is not even read.
  store_.fail_read = true;
  for (const char* url : {"https://github.com/a/b.git", "git@gitlab.com:a/b.git", "https://***@gitlab.com/a/b.git",
                          "http://gitlab.com/a/b.git", "/srv/git/b.git"})
    EXPECT_FALSE(ask(url)) << url;
  // The store failing for a GitLab remote stops the fetch with its sentence.
  auto failed = ask("https://gitlab.com/a/b.git");
  ASSERT_TRUE(failed && !failed->ok());
  EXPECT_EQ(failed->error(), "No se pudo leer la credencial de GitLab del almacén seguro.");
  store_.fail_read = false;

  EXPECT_FALSE(ask("https://gitlab.com/a/b.git")) << "no sign-in: no attempt";
  sign_in({"api", "read_user"});
  EXPECT_FALSE(ask("https://gitlab.com/a/b.git")) << "no read_repository scope: no attempt";
  sign_in({"read_repository"});
  auto granted = ask("https://GitLab.com/a/b.git");
  ASSERT_TRUE(granted && granted->ok());
  ASSERT_TRUE(granted->value());
  auto expected = credentials::gitlab_askpass_env();
  ASSERT_TRUE(expected);
  EXPECT_EQ(*granted->value(), expected.value());
}

}  // namespace
}  // namespace tw::gitlab
