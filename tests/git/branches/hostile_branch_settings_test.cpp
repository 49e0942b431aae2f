// Branch and tag commands under user settings that would make them do more than asked
// (signing, automatic upstreams) and under a post-checkout hook that fails after the switch.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "../hostile_git_config.h"
#include "app/headless_app.h"
#include "branch_test_support.h"
#include "core/json.h"
#include "git/branches/branch_operations.h"

namespace tw::git {
namespace {

using namespace gittest;

std::string config(const std::string& root, const std::string& key) {
  return trimmed(run_program(root, platform::find_git_executable(), {"config", "--get", key}).out);
}

std::string current_branch(const std::string& root) { return trimmed(git_out(root, {"branch", "--show-current"})); }

// "ok:<json>" or "error:<text>".
std::string answer_of(const Result<Json>& answer) {
  return answer ? "ok:" + answer.value().dump() : "error:" + answer.error();
}

// The application's Git runs read a global configuration that signs every tag with a
// signing program that always fails and gives every new branch an upstream.
class HostileBranchSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = ::getenv("GIT_CONFIG_GLOBAL");
    saved_ = old ? std::optional<std::string>(old) : std::nullopt;
    std::string gpg = repo.dir / "failing-gpg";
    write_file(gpg, "#!/bin/sh\necho 'gpg: signing failed: no secret key' >&2\nexit 2\n");
    ::chmod(gpg.c_str(), 0755);
    std::string file = repo.dir / "global.gitconfig";
    write_file(file, "[include]\n\tpath = " + hostile_global_config_path() +
                         "\n[tag]\n\tgpgSign = true\n[gpg]\n\tprogram = " + gpg +
                         "\n[branch]\n\tautoSetupMerge = always\n");
    ::setenv("GIT_CONFIG_GLOBAL", file.c_str(), 1);
  }
  void TearDown() override {
    if (saved_)
      ::setenv("GIT_CONFIG_GLOBAL", saved_->c_str(), 1);
    else
      ::unsetenv("GIT_CONFIG_GLOBAL");
  }

  // A post-checkout hook that speaks and fails (Git has moved HEAD by the time it runs).
  void install_failing_post_checkout() {
    std::string hook = repo.root + "/.git/hooks/post-checkout";
    write_file(hook, "#!/bin/sh\necho 'post-checkout: la verificación local falló' >&2\nexit 1\n");
    ::chmod(hook.c_str(), 0755);
  }

  ClonedRepo repo;
  HeadlessApp app;

 private:
  std::optional<std::string> saved_;
};

TEST_F(HostileBranchSettings, ALightweightTagIsALightweightTagWhateverTheSigningSetting) {
  std::string tip = head(repo.root);
  auto light = app.call("create_tag", Json{{"repoPath", repo.root},
                                           {"name", "v-light"},
                                           {"message", ""},
                                           {"targetCommitHash", tip},
                                           {"annotated", false}});
  EXPECT_EQ(answer_of(light), "ok:\"\"");
  EXPECT_EQ(trimmed(git_out(repo.root, {"cat-file", "-t", "refs/tags/v-light"})), "commit");

  // An annotated tag keeps the user's signing: the signing program's failure is the answer.
  auto annotated = app.call("create_tag", Json{{"repoPath", repo.root},
                                               {"name", "v-annotated"},
                                               {"message", "Notas"},
                                               {"targetCommitHash", tip},
                                               {"annotated", true}});
  ASSERT_FALSE(annotated);
  EXPECT_NE(annotated.error().find("failed to sign the data"), std::string::npos) << annotated.error();
  EXPECT_EQ(git_status(repo.root, {"show-ref", "--verify", "--quiet", "refs/tags/v-annotated"}), 1);
}

TEST_F(HostileBranchSettings, ANewBranchNeverGetsAnUpstream) {
  git_out(repo.root, {"branch", "dev"});
  std::string tip = head(repo.root);
  struct Case {
    std::string name;
    Json start;
  };
  const Case cases[] = {
      {"at-head", nullptr},
      {"from-local", "dev"},
      {"from-hash", tip},
      {"from-remote", "origin/main"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto created = app.call("create_branch", Json{{"repoPath", repo.root}, {"name", c.name}, {"startPoint", c.start}});
    EXPECT_EQ(answer_of(created), "ok:null");
    EXPECT_EQ(current_branch(repo.root), c.name);
    EXPECT_EQ(config(repo.root, "branch." + c.name + ".remote"), "");
    EXPECT_EQ(config(repo.root, "branch." + c.name + ".merge"), "");
    git_out(repo.root, {"checkout", "-q", "main"});
  }
}

TEST_F(HostileBranchSettings, AFailingPostCheckoutHookAfterTheSwitchIsANoticeNotAFailure) {
  git_out(repo.root, {"branch", "dev"});
  git_out(repo.seed, {"push", "-q", "origin", "main:feature"});
  git_out(repo.root, {"fetch", "-q", "origin"});
  install_failing_post_checkout();
  struct Case {
    std::string command;
    Json args;
    bool text;           // the command answers a text (which then carries the hook's words), else null
    std::string branch;  // where HEAD is afterwards
  };
  const Case cases[] = {
      {"checkout_branch", {{"name", "dev"}}, false, "dev"},
      {"create_branch", {{"name", "topic"}, {"startPoint", nullptr}}, false, "topic"},
      {"checkout_remote_branch", {{"remoteBranch", "origin/feature"}}, true, "feature"},
  };
  const std::string hook_text = "post-checkout: la verificación local falló";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Json args = c.args;
    args["repoPath"] = repo.root;
    std::size_t events_before = app.events().size();
    auto answer = app.call(c.command, args);
    ASSERT_TRUE(answer) << answer.error();
    if (c.text)
      EXPECT_NE(answer.value().get<std::string>().find(hook_text), std::string::npos) << answer.value().dump();
    else
      EXPECT_TRUE(answer.value().is_null()) << answer.value().dump();
    EXPECT_EQ(current_branch(repo.root), c.branch);
    auto events = app.events();
    ASSERT_EQ(events.size(), events_before + 1);
    EXPECT_EQ(events.back().first, kSwitchHookNoticeEvent);
    EXPECT_EQ(events.back().second["repoPath"], repo.root);
    EXPECT_EQ(events.back().second["branch"], c.branch);
    std::string message = events.back().second["message"].get<std::string>();
    EXPECT_NE(message.find(hook_text), std::string::npos) << message;
  }

  // A switch Git itself refuses stays a failure, hook or not, and HEAD stays where it was.
  const std::string no_hooks = "core.hooksPath=/dev/null";
  git_out(repo.root, {"-c", no_hooks, "checkout", "-q", "main"});
  git_out(repo.root, {"-c", no_hooks, "checkout", "-q", "-b", "moved"});
  commit_files(repo.root, {{"a.txt", "changed on moved\n"}}, "moved a");
  git_out(repo.root, {"-c", no_hooks, "checkout", "-q", "main"});
  write_file(repo.root + "/a.txt", "local work\n");
  std::size_t events_before = app.events().size();
  auto refused = app.call("checkout_branch", Json{{"repoPath", repo.root}, {"name", "moved"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(
      refused.error(),
      "Git se detuvo para no perder tus cambios sin commit en «a.txt». Haz un commit con esos cambios o guárdalos "
      "en un stash, y vuelve a intentarlo.");
  EXPECT_NE(refused.err().detail.find("would be overwritten by checkout"), std::string::npos) << refused.err().detail;
  EXPECT_EQ(current_branch(repo.root), "main");
  EXPECT_EQ(app.events().size(), events_before);
}

}  // namespace
}  // namespace tw::git
