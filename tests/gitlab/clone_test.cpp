// The GitLab clone: the URL check before the sign-in is read, the sign-in requirement, the
// askpass environment handed to Git with the checked URL, and a real clone of a local bare
// repository standing in for a GitLab address (Git's insteadOf in a private global config).
#include "gitlab/clone.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

#include "../git/git_test_support.h"
#include "../support/recording_git_runner.h"
#include "credentials/git_credential_env.h"
#include "fake_gitlab.h"

namespace tw::gitlab {
namespace {

using namespace gittest;
using git::testing::RecordingGitRunner;
using testing::FakeGitLab;

constexpr const char* kUrl = "https://gitlab.com/grupo/app.git";

class GitLabClone : public FakeGitLab {
 protected:
  git::CloneRequest request(std::string url, bool shallow = false, bool sparse = false) const {
    return git::CloneRequest{std::move(url), dir.path(), "copia", shallow, sparse, {}};
  }
  TempDir dir;
  RecordingGitRunner runner;
};

TEST_F(GitLabClone, AddressesThatAreNotGitLabHttpsFailBeforeTheSignInIsRead) {
  store_.fail_read = true;
  for (const char* url :
       {"git@gitlab.com:grupo/app.git", "http://gitlab.com/grupo/app.git", "https://github.com/grupo/app.git",
        "https://ana@gitlab.com/grupo/app.git", "https://gitlab.com/grupo/app.git?x",
        "https://gitlab.com\\@evil.example/a.git", "-uhttps://gitlab.com/a.git", ""}) {
    auto cloned = gitlab_clone_repository(services(), request(url), runner);
    ASSERT_FALSE(cloned) << url;
    EXPECT_EQ(cloned.error(), "La URL debe ser un remoto HTTPS válido de gitlab.com.") << url;
  }
  EXPECT_TRUE(runner.calls().empty());
}

TEST_F(GitLabClone, EveryCloneNeedsASignIn) {
  auto cloned = gitlab_clone_repository(services(), request(kUrl), runner);
  ASSERT_FALSE(cloned);
  EXPECT_EQ(cloned.error(), "Conecta tu cuenta de GitLab antes de clonar proyectos privados.");
  EXPECT_TRUE(runner.calls().empty());
  ASSERT_TRUE(credentials::save_gitlab_credential({"old", std::nullopt, 10, {"api"}}, store_));
  auto expired = gitlab_clone_repository(services(), request(kUrl), runner);
  ASSERT_FALSE(expired);
  EXPECT_EQ(expired.error(), "La sesión de GitLab expiró. Conecta tu cuenta de nuevo.");
  EXPECT_TRUE(runner.calls().empty());
}

TEST_F(GitLabClone, GitGetsTheCheckedUrlAndTheAskpassEnvironment) {
  sign_in({"read_user"});
  auto cloned = gitlab_clone_repository(services(), request(std::string(" \n") + kUrl + "\t ", true, true), runner);
  // The clone follows the probe of whether the target lies inside a Git folder; the new
  // repository's root is then read in the target.
  ASSERT_EQ(runner.calls().size(), 3u) << (cloned ? "" : cloned.error());
  EXPECT_EQ(runner.calls()[0].args, (git::GitArgs{"rev-parse", "--is-inside-git-dir"}));
  EXPECT_EQ(runner.calls()[2].args, (git::GitArgs{"rev-parse", "--show-toplevel"}));
  EXPECT_EQ(runner.calls()[2].folder, dir.path() + "/copia");
  const git::GitCall& call = runner.calls()[1];
  // Git clones into a hidden folder beside the target, renamed into place once it has finished.
  ASSERT_FALSE(call.args.empty());
  EXPECT_EQ(git::GitArgs(call.args.begin(), call.args.end() - 1),
            (git::GitArgs{"clone", "--no-recurse-submodules", "--depth=1", "--sparse", "--", kUrl}));
  EXPECT_TRUE(call.args.back().starts_with(dir.path() + "/.copia.tarnwick-clone-")) << call.args.back();
  auto expected = credentials::gitlab_askpass_env();
  ASSERT_TRUE(expected);
  EXPECT_EQ(call.env, expected.value());
  ASSERT_EQ(call.env.size(), 9u);
  EXPECT_EQ(call.env[0].first, "GIT_ASKPASS");
  EXPECT_EQ(call.env[1], (std::pair<std::string, std::string>{"TARNWICK_GITLAB_ASKPASS", "1"}));
  // The token never reaches the arguments or the environment.
  for (const std::string& arg : call.args) EXPECT_EQ(arg.find("gl-token"), std::string::npos);
  for (const auto& [name, value] : call.env) EXPECT_EQ(value.find("gl-token"), std::string::npos);
}

TEST_F(GitLabClone, ATargetFolderWithFilesRunsNoGit) {
  sign_in({"read_user"});
  write_file(dir / "copia/dentro.txt", "x");
  auto cloned = gitlab_clone_repository(services(), request(kUrl), runner);
  ASSERT_FALSE(cloned);
  EXPECT_EQ(cloned.error(), "La carpeta destino debe estar nueva o vacía para no sobrescribir archivos.");
  EXPECT_TRUE(runner.calls().empty());
}

// Git's global configuration for this process only, put back afterwards.
class GlobalGitConfig {
 public:
  explicit GlobalGitConfig(const std::string& path) {
    if (const char* old = std::getenv("GIT_CONFIG_GLOBAL")) saved_ = old;
    ::setenv("GIT_CONFIG_GLOBAL", path.c_str(), 1);
  }
  ~GlobalGitConfig() {
    if (saved_) {
      ::setenv("GIT_CONFIG_GLOBAL", saved_->c_str(), 1);
    } else {
      ::unsetenv("GIT_CONFIG_GLOBAL");
    }
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(GitLabClone, RealGitClonesThroughTheEnvironment) {
  const std::string work = dir / "trabajo";
  init_repo(work);
  const std::string commit = commit_files(work, {{"leeme.txt", "hola\n"}}, "primero");
  const std::string bare = dir / "origen.git";
  git_out(dir.path(), {"clone", "-q", "--bare", work, bare});
  const std::string config = dir / "global.gitconfig";
  write_file(config, "[url \"file://" + bare + "\"]\n\tinsteadOf = " + kUrl + "\n");
  GlobalGitConfig global(config);
  sign_in({"read_user"});
  fs::create_directory(dir / "destino");
  git::CloneRequest real{std::string("  ") + kUrl, dir / "destino", " copia ", false, false, {}};
  auto cloned = gitlab_clone_repository(services(), real, git::system_git());
  ASSERT_TRUE(cloned) << cloned.error();
  EXPECT_EQ(cloned.value(), dir / "destino/copia");
  EXPECT_EQ(head(cloned.value()), commit);
  EXPECT_EQ(read_file(cloned.value() + "/leeme.txt"), "hola\n");
}

}  // namespace
}  // namespace tw::gitlab
