// Rebases that the user's Git set-up refuses (a failing pre-rebase hook, a signing program that
// fails on the first commit): a start answers Git's own text, never a conflict, and leaves
// nothing pending, in place or in the temporary worktree, plain or interactive; a continue or
// skip that is refused answers Git's text and keeps the rebase for another try.
#include <gtest/gtest.h>

#include "../merge_operations/refusal_support.h"
#include "rebase_test_support.h"

namespace tw::rebasetest {
namespace {

using mergetest::operation_left_in;
using mergetest::Refusal;
using mergetest::refusal_name;
using mergetest::RefusingSetup;

class RebaseRefusalTest : public RebaseTest {
 protected:
  Result<Json> start(bool interactive, const std::vector<std::string>& hashes) {
    Json a = rebase_args("topic", "main");
    if (!interactive) return app.call("rebase_branches", a);
    a["plan"] = Json::array();
    for (const std::string& hash : hashes) a["plan"].push_back(plan_item(hash, "pick"));
    return app.call("interactive_rebase", a);
  }
  std::string worktrees() { return git_out(repo, {"worktree", "list", "--porcelain"}); }
};

struct StartCase {
  Refusal refusal;
  bool in_place;
  bool interactive;
};

TEST_F(RebaseRefusalTest, ARefusedStartAnswersGitsTextAndLeavesNothingPending) {
  const std::vector<StartCase> cases = {
      {Refusal::FailingSigner, true, false}, {Refusal::FailingSigner, false, false},
      {Refusal::FailingSigner, true, true},  {Refusal::FailingSigner, false, true},
      {Refusal::HooksPathHook, true, false}, {Refusal::HooksPathHook, false, true},
      {Refusal::RepositoryHook, true, true}, {Refusal::RepositoryHook, false, false},
  };
  const auto hashes = commits_on("topic", {"t1", "t2"});
  commit_files(repo, {{"main.txt", "m\n"}}, "main moves");
  const std::string topic_before = tip("topic");
  RefusingSetup setup(env, repo, home);

  for (const StartCase& c : cases) {
    const std::string label = std::string(refusal_name(c.refusal)) + (c.in_place ? ", in place" : ", isolated") +
                              (c.interactive ? ", interactive" : "");
    git_out(repo, {"checkout", "-q", c.in_place ? "topic" : "main"});
    const std::string expected = setup.install(c.refusal, "pre-rebase");

    auto answer = start(c.interactive, hashes);
    ASSERT_FALSE(answer) << label << ": " << answer.value().dump();
    EXPECT_NE(answer.error().find(expected), std::string::npos) << label << ": " << answer.error();
    EXPECT_EQ(operation_left_in(repo), "") << label;
    EXPECT_EQ(tip("topic"), topic_before) << label;
    EXPECT_EQ(trimmed(git_out(repo, {"branch", "--show-current"})), c.in_place ? "topic" : "main") << label;
    EXPECT_EQ(worktrees().find("rebase-worktrees"), std::string::npos) << label << ": " << worktrees();
    EXPECT_TRUE(stored().empty()) << label;
    EXPECT_FALSE(fs::exists(editors_dir())) << label;
    EXPECT_EQ(call("get_pending_rebase", Json{{"repoPath", repo}}), "ok:null") << label;
    EXPECT_EQ(call("continue_rebase", repo_args()), "error:No hay un rebase pendiente para continuar.") << label;

    // The branch is free again: without the refusal the same rebase goes through.
    setup.remove();
    auto again = start(c.interactive, hashes);
    ASSERT_TRUE(again) << label << ": " << again.error();
    EXPECT_EQ(again.value()["status"], "completed") << label;
    git_out(repo, {"checkout", "-q", "main"});
    git_out(repo, {"branch", "-f", "topic", topic_before});
  }
}

struct StepCase {
  const char* command;  // continue_rebase or skip_rebase
  bool in_place;
  bool interactive;
};

// Git decides at the start whether the rebase signs its commits, so the signer is set up before
// it; the first commit of topic conflicts with main, the second is what a skip meets next.
TEST_F(RebaseRefusalTest, ARefusedContinueOrSkipAnswersGitsTextAndKeepsTheRebase) {
  const std::vector<StepCase> cases = {
      {"continue_rebase", true, false},
      {"continue_rebase", false, true},
      {"skip_rebase", true, true},
      {"skip_rebase", false, false},
  };
  const std::string first = commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic edit");
  const std::string second = commits_on("topic", {"t2"})[0];
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main edit");
  const std::string topic_before = tip("topic");
  RefusingSetup setup(env, repo, home);

  for (const StepCase& c : cases) {
    const std::string label =
        std::string(c.command) + (c.in_place ? ", in place" : ", isolated") + (c.interactive ? ", interactive" : "");
    git_out(repo, {"checkout", "-q", c.in_place ? "topic" : "main"});
    const std::string expected = setup.install(Refusal::FailingSigner, "");
    auto stopped = start(c.interactive, {first, second});
    ASSERT_TRUE(stopped) << label << ": " << stopped.error();
    ASSERT_EQ(stopped.value()["status"], "conflicted") << label;
    const Json& op = stopped.value()["operation"];
    const std::string folder = c.in_place ? repo : op["temporaryWorktreePath"].get<std::string>();
    write_file(folder + "/a.txt", "one\nBOTH\nthree\n");
    git_out(folder, {"add", "a.txt"});

    auto refused = app.call(c.command, repo_args());
    ASSERT_FALSE(refused) << label << ": " << refused.value().dump();
    EXPECT_NE(refused.error().find(expected), std::string::npos) << label << ": " << refused.error();
    EXPECT_EQ(tip("topic"), topic_before) << label;
    EXPECT_EQ(git_out(folder, {"ls-files", "--unmerged"}), "") << label;
    // The rebase waits for another try or an abort, not for a conflict resolution.
    auto pending = app.call("get_pending_rebase", Json{{"repoPath", repo}});
    ASSERT_TRUE(pending) << label << ": " << pending.error();
    EXPECT_EQ(pending.value()["status"], "ready-to-continue") << label;

    auto aborted = app.call("abort_rebase", repo_args());
    ASSERT_TRUE(aborted) << label << ": " << aborted.error();
    EXPECT_EQ(operation_left_in(repo), "") << label;
    EXPECT_TRUE(stored().empty()) << label;
    EXPECT_EQ(tip("topic"), topic_before) << label;
    setup.remove();
    git_out(repo, {"checkout", "-q", "main"});
  }
}

// A commit whose changes main already holds is no conflict to stop on: it is dropped, as in
// the plain rebase.
TEST_F(RebaseRefusalTest, APlannedCommitThatBecomesEmptyIsDropped) {
  for (const bool in_place : {true, false}) {
    const std::string held = commit_on("topic", {{"shared.txt", "same\n"}}, "already on main");
    const std::string kept = commits_on("topic", {"t2"})[0];
    commit_files(repo, {{"shared.txt", "same\n"}, {"other.txt", "o\n"}}, "main holds it");
    git_out(repo, {"checkout", "-q", in_place ? "topic" : "main"});
    auto answer = start(true, {held, kept});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer.value()["status"], "completed") << in_place;
    EXPECT_EQ(messages("main", "topic"), std::vector<std::string>{"t2"}) << in_place;
    EXPECT_TRUE(stored().empty()) << in_place;
    git_out(repo, {"checkout", "-q", "main"});
    git_out(repo, {"reset", "-q", "--hard", "HEAD~1"});
    git_out(repo, {"branch", "-D", "topic"});
  }
}

}  // namespace
}  // namespace tw::rebasetest
