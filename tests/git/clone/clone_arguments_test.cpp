// The exact Git run of a clone, held against a recording runner: arguments, working folder,
// environment and time limit.
#include <gtest/gtest.h>

#include <regex>

#include "../../support/recording_git_runner.h"
#include "../git_test_support.h"
#include "git/clone/clone_job.h"

namespace tw::git {
namespace {

using namespace gittest;
using testing::RecordingGitRunner;

TEST(CloneArguments, TheUrlAndTargetFollowTheSeparatorWithTheChosenOptionsBefore) {
  TempDir dir;
  const std::string target = dir / "copia";
  struct Case {
    bool shallow, sparse;
    EnvPairs env;
    GitArgs expected;
  };
  const EnvPairs provider = {{"GIT_ASKPASS", "/usr/bin/tarnwick"}, {"TARNWICK_GITLAB_ASKPASS", "1"}};
  const Case cases[] = {
      {false, false, {}, {"clone", "--", "https://ejemplo.test/r.git", target}},
      {true, true, {}, {"clone", "--depth=1", "--sparse", "--", "https://ejemplo.test/r.git", target}},
      {false, true, {}, {"clone", "--sparse", "--", "https://ejemplo.test/r.git", target}},
      // With a provider's credentials no submodule is fetched.
      {true,
       false,
       provider,
       {"clone", "--no-recurse-submodules", "--depth=1", "--", "https://ejemplo.test/r.git", target}},
  };
  for (const Case& c : cases) {
    RecordingGitRunner git;
    git.reply({"clone"}, 128, "", "fatal: no se llega");
    CloneRequest request{" https://ejemplo.test/r.git ", dir.path(), " copia ", c.shallow, c.sparse, c.env};
    auto answer = run_clone_job(request, git);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "fatal: no se llega");
    // Only a probe of where the target lies runs before the clone.
    ASSERT_EQ(git.calls().size(), 2u);
    EXPECT_EQ(git.calls().front().args, (GitArgs{"rev-parse", "--is-inside-git-dir"}));
    // Git clones into a hidden folder of ours beside the target, gone again after the failure.
    const GitCall& call = git.calls().back();
    ASSERT_EQ(call.args.size(), c.expected.size());
    EXPECT_EQ(GitArgs(call.args.begin(), call.args.end() - 1), GitArgs(c.expected.begin(), c.expected.end() - 1));
    EXPECT_TRUE(
        std::regex_match(call.args.back(), std::regex(dir.path() + "/\\.copia\\.tarnwick-clone-[A-Za-z0-9]{6}")))
        << call.args.back();
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_EQ(call.folder, dir.path());
    EXPECT_EQ(call.env, c.env);
    EXPECT_FALSE(call.input.has_value());
    EXPECT_EQ(call.time_limit, kCloneTimeLimit);  // never the short limit of local runs
    EXPECT_GT(call.time_limit, kLocalGitTimeLimit);
  }
}

TEST(CloneArguments, ARefusedInputNeverStartsGit) {
  TempDir dir;
  for (const CloneRequest& request : {CloneRequest{"--upload-pack=x", dir.path(), "r", false, false, {}},
                                      CloneRequest{"https://a@b@c/r", dir.path(), "r", false, false, {}},
                                      CloneRequest{"https://ejemplo.test/r", dir.path(), "a:b", false, false, {}},
                                      CloneRequest{"https://ejemplo.test/r", dir / "falta", "r", false, false, {}}}) {
    RecordingGitRunner git;
    EXPECT_FALSE(run_clone_job(request, git)) << request.url;
    EXPECT_TRUE(git.calls().empty()) << request.url;
  }
}

}  // namespace
}  // namespace tw::git
