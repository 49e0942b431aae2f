#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "credentials/git_credential_env.h"
#include "git/runner.h"

namespace tw::credentials {
namespace {

namespace fs = std::filesystem;

git::EnvPairs expected_pairs(const std::string& exe, std::string_view own, std::string_view other,
                             std::string_view host, std::string_view user) {
  const std::string scope = "credential.https://" + std::string(host);
  return {{"GIT_ASKPASS", exe},
          {std::string(own), "1"},
          {std::string(other), "0"},
          {"GIT_TERMINAL_PROMPT", "0"},
          {"GIT_CONFIG_COUNT", "2"},
          {"GIT_CONFIG_KEY_0", scope + ".helper"},
          {"GIT_CONFIG_VALUE_0", ""},
          {"GIT_CONFIG_KEY_1", scope + ".username"},
          {"GIT_CONFIG_VALUE_1", std::string(user)}};
}

TEST(GitCredentialEnvironment, NinePairsInOrderScopedToTheProvidersHost) {
  const std::string exe = "/opt/Mi programa/bin/mosslantern-ñandú";
  auto gitlab = askpass_env_for(AskpassTarget::GitLab, exe);
  ASSERT_TRUE(gitlab) << gitlab.error();
  EXPECT_EQ(gitlab.value(),
            expected_pairs(exe, "TARNWICK_GITLAB_ASKPASS", "TARNWICK_BITBUCKET_ASKPASS", "gitlab.com", "oauth2"));

  struct Case {
    std::string_view auth_type;
    std::string_view user;
  };
  const Case cases[] = {
      {"oauth", "x-token-auth"},
      {"apiToken", "x-bitbucket-api-token-auth"},
      {"", "x-bitbucket-api-token-auth"},
      {"OAuth", "x-bitbucket-api-token-auth"},
      {"oauth ", "x-bitbucket-api-token-auth"},
  };
  for (const Case& c : cases) {
    auto bitbucket = askpass_env_for(AskpassTarget::Bitbucket, exe, c.auth_type);
    ASSERT_TRUE(bitbucket) << bitbucket.error();
    EXPECT_EQ(bitbucket.value(),
              expected_pairs(exe, "TARNWICK_BITBUCKET_ASKPASS", "TARNWICK_GITLAB_ASKPASS", "bitbucket.org", c.user))
        << c.auth_type;
  }
}

TEST(GitCredentialEnvironment, AnUnreadableOrNonUnicodePathIsRefused) {
  struct Case {
    AskpassTarget target;
    std::optional<std::string> path;
    std::string_view message;
  };
  const Case cases[] = {
      {AskpassTarget::GitLab, std::nullopt, "No se pudo preparar la autenticación segura de GitLab."},
      {AskpassTarget::Bitbucket, std::nullopt, "No se pudo preparar la autenticación segura de Bitbucket."},
      {AskpassTarget::GitLab, std::string("/opt/bad\xff/app"), "La ruta de Tarnwick no es válida para GitLab."},
      {AskpassTarget::Bitbucket, std::string("/opt/bad\xc3/app"), "La ruta de Tarnwick no es válida para Bitbucket."},
  };
  for (const Case& c : cases) {
    auto pairs = askpass_env_for(c.target, c.path, "oauth");
    ASSERT_FALSE(pairs);
    EXPECT_EQ(pairs.error(), c.message);
  }
}

TEST(GitCredentialEnvironment, PointsGitAtTheRunningExecutable) {
  auto gitlab = gitlab_askpass_env();
  auto bitbucket = bitbucket_askpass_env("oauth");
  ASSERT_TRUE(gitlab && bitbucket);
  const std::string exe = gitlab.value().front().second;
  EXPECT_EQ(exe, bitbucket.value().front().second);
  EXPECT_TRUE(fs::path(exe).is_absolute());
  EXPECT_TRUE(fs::equivalent(exe, "/proc/self/exe"));
}

// Git itself, given the pairs: the user's credential helper is not asked for the provider's
// host and the password comes from the askpass program; any other host keeps the helper.
class GitCredentialEnvironmentWithGit : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tw-git-env-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "home");
    std::ofstream(root_ / "home" / ".gitconfig")
        << "[credential]\n\thelper = \"!f() { echo username=from-helper; echo password=helper-secret; }; f\"\n";
    askpass_ = root_ / "askpass.sh";
    std::ofstream(askpass_) << "#!/bin/sh\ncase \"$1\" in\n  \"Password for 'https://oauth2@gitlab.com': \") echo "
                               "from-askpass ;;\n  *) exit 1 ;;\nesac\n";
    ::chmod(askpass_.c_str(), 0700);
  }
  void TearDown() override { fs::remove_all(root_); }

  // `git credential fill` for an https host, with the pairs and a private global configuration.
  std::string fill(std::string_view host, git::EnvPairs env) const {
    env.emplace_back("HOME", (root_ / "home").string());
    env.emplace_back("GIT_CONFIG_GLOBAL", (root_ / "home" / ".gitconfig").string());
    env.emplace_back("GIT_CONFIG_NOSYSTEM", "1");
    const std::string input = "protocol=https\nhost=" + std::string(host) + "\n\n";
    git::GitCall call{root_.string(), {"credential", "fill"}, std::move(env), input};
    auto out = git::run_git(git::system_git(), call);
    return out ? out.value() : "error: " + out.error();
  }

  fs::path root_;
  fs::path askpass_;
};

TEST_F(GitCredentialEnvironmentWithGit, HelpersAreSwitchedOffOnlyForTheProvidersHost) {
  auto pairs = askpass_env_for(AskpassTarget::GitLab, askpass_.string());
  ASSERT_TRUE(pairs);
  EXPECT_EQ(fill("gitlab.com", pairs.value()),
            "protocol=https\nhost=gitlab.com\nusername=oauth2\npassword=from-askpass\n");
  const std::string elsewhere = fill("example.com", pairs.value());
  EXPECT_NE(elsewhere.find("password=helper-secret"), std::string::npos) << elsewhere;
  EXPECT_EQ(elsewhere.find("from-askpass"), std::string::npos) << elsewhere;
}

}  // namespace
}  // namespace tw::credentials
