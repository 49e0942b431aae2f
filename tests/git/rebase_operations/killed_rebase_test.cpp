// A rebase whose application is killed while Git runs it: Git, in a session of its own, goes
// on alone (or is killed with it), and a new process of the application finishes the rebase
// with every step of the plan, none dropped or changed. Git is held in its post-commit hook,
// at the first commit of the run that is killed.
#include <gtest/gtest.h>

#include <sstream>

#include "killed_rebase_support.h"
#include "rebase_test_support.h"

namespace tw::rebasetest {
namespace {

enum class Where { InPlace, Isolated };
enum class Run { Start, Interactive, Continue, Skip };

struct KillCase {
  const char* name;
  Where where;
  Run run;
  bool with_git;  // Git is killed with the application
  std::vector<std::string> expected;
};

class KilledRebaseTest : public RebaseTest, public ::testing::WithParamInterface<KillCase> {
 protected:
  void SetUp() override {
    RebaseTest::SetUp();
    git_out(repo, {"config", "core.hooksPath", hooks});
  }

  // "topic" with five commits A to E, each adding its own file, except that with `conflict` C
  // changes a.txt as main does too; main moves on.
  void build(bool conflict) {
    for (const char* name : {"A", "B", "C", "D", "E"}) {
      if (conflict && std::string(name) == "C")
        commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, name);
      else
        commit_on("topic", {{std::string("t-") + name + ".txt", std::string(name) + "\n"}}, name);
    }
    commit_files(repo, {{"main.txt", "m\n"}, {"a.txt", conflict ? "one\nMAIN\nthree\n" : "one\ntwo\nthree\n"}},
                 "main moves");
  }

  Json ok_of(const std::string& answer) {
    Json parsed = Json::parse(answer);
    EXPECT_TRUE(parsed.contains("ok")) << answer;
    return parsed.contains("ok") ? parsed["ok"] : Json();
  }

  // The commits of main..topic, oldest first.
  std::vector<std::string> topic_commits() {
    std::vector<std::string> hashes;
    std::istringstream lines(git_out(repo, {"rev-list", "--reverse", "main..topic"}));
    for (std::string line; std::getline(lines, line);) hashes.push_back(line);
    return hashes;
  }

  // Where the recorded rebase runs.
  std::string rebase_folder() {
    auto records = stored();
    if (records.empty() || !records[0].isolated) return repo;
    return records[0].temporary_worktree_path.value_or(repo);
  }

  // What a user does after the restart: the pending check, then continue while a rebase waits.
  std::string finish_by_continuing() {
    std::string answers;
    for (int round = 0; round < 6; ++round) {
      const std::string pending = invoke("get_pending_rebase", Json{{"repoPath", repo}}.dump());
      answers += pending + "\n";
      if (pending == R"({"ok":null})") break;
      answers += invoke("continue_rebase", repo_args().dump()) + "\n";
    }
    return answers;
  }

  std::string hooks = dir / "hooks";
};

TEST_P(KilledRebaseTest, ANewProcessFinishesTheRebaseWithEveryStep) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const KillCase& c = GetParam();
  const bool stops = c.run == Run::Continue || c.run == Run::Skip;
  build(stops);
  if (c.where == Where::InPlace) git_out(repo, {"checkout", "-q", "topic"});
  CountedHook hook(hooks, "post-commit", dir / "marks");

  pid_t runner = -1;
  if (c.run == Run::Interactive) {
    const std::vector<std::string> all = topic_commits();
    Json args = rebase_args("topic", "main");
    args["plan"] =
        Json::array({plan_item(all[0], "reword", "A new"), plan_item(all[1], "pick"), plan_item(all[2], "pick"),
                     plan_item(all[3], "reword", "D new"), plan_item(all[4], "pick")});
    hook.arm();
    runner = start_invoke_group("interactive_rebase", args.dump());
  } else if (c.run == Run::Start) {
    hook.arm();
    runner = start_invoke_group("rebase_branches", rebase_args("topic", "main").dump());
  } else {
    Json stopped = ok_of(invoke("rebase_branches", rebase_args("topic", "main").dump()));
    ASSERT_EQ(stopped["status"], "conflicted") << stopped.dump();
    const std::string folder = rebase_folder();
    if (c.run == Run::Continue) {
      write_file(folder + "/a.txt", "one\nBOTH\nthree\n");
      git_out(folder, {"add", "a.txt"});
    }
    hook.arm();
    runner = start_invoke_group(c.run == Run::Continue ? "continue_rebase" : "skip_rebase", repo_args().dump());
  }
  ASSERT_GT(runner, 0);
  ASSERT_TRUE(hook.wait_started());
  ASSERT_TRUE(kill_runner(runner));
  if (c.with_git) hook.kill_git();
  hook.let_go();
  ASSERT_TRUE(hook.wait_git_gone());

  const std::string answers = finish_by_continuing();
  EXPECT_EQ(messages("main", "topic"), c.expected) << answers;
  EXPECT_TRUE(stored().empty()) << answers;
  EXPECT_FALSE(fs::exists(repo + "/.git/rebase-merge")) << answers;
  EXPECT_EQ(git_out(repo, {"worktree", "list", "--porcelain"}).find("rebase-worktrees"), std::string::npos) << answers;
}

const std::vector<std::string> kAll = {"A", "B", "C", "D", "E"};

INSTANTIATE_TEST_SUITE_P(
    Kills, KilledRebaseTest,
    ::testing::Values(
        KillCase{"InPlaceStart", Where::InPlace, Run::Start, false, kAll},
        KillCase{"InPlaceStartWithGit", Where::InPlace, Run::Start, true, kAll},
        KillCase{"IsolatedStart", Where::Isolated, Run::Start, false, kAll},
        KillCase{"IsolatedStartWithGit", Where::Isolated, Run::Start, true, kAll},
        KillCase{"InPlaceInteractive", Where::InPlace, Run::Interactive, false, {"A new", "B", "C", "D new", "E"}},
        KillCase{
            "InPlaceInteractiveWithGit", Where::InPlace, Run::Interactive, true, {"A new", "B", "C", "D new", "E"}},
        KillCase{"InPlaceContinue", Where::InPlace, Run::Continue, false, kAll},
        KillCase{"IsolatedContinue", Where::Isolated, Run::Continue, false, kAll},
        KillCase{"InPlaceContinueWithGit", Where::InPlace, Run::Continue, true, kAll},
        KillCase{"InPlaceSkip", Where::InPlace, Run::Skip, false, {"A", "B", "D", "E"}},
        KillCase{"IsolatedSkip", Where::Isolated, Run::Skip, false, {"A", "B", "D", "E"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An interactive rebase killed in its first checkout (post-checkout), Git with it; at the stop
// the window then shows, the user writes a file of their own where a later step of the plan adds
// one. The continue is refused there and Git puts that step back (writing the step before it a
// second time into its done list); once the user has moved the file, the next continue runs the
// step with the plan's message.
class StepPutBackTest : public RebaseTest {
 protected:
  void SetUp() override {
    RebaseTest::SetUp();
    git_out(repo, {"config", "core.hooksPath", hooks});
    for (const char* name : {"A", "B", "C", "D"})
      hashes.push_back(commit_on("topic", {{std::string("t-") + name + ".txt", std::string(name) + "\n"}}, name));
    commit_files(repo, {{"main.txt", "m\n"}}, "main moves");
    git_out(repo, {"checkout", "-q", "topic"});
  }

  // Starts the plan, kills it in the checkout, puts the user's file at `in_the_way`, continues
  // (refused), moves the file away and continues until nothing is pending. The answers.
  std::string run_with_file_in_the_way(const Json& plan, const std::string& in_the_way) {
    CountedHook hook(hooks, "post-checkout", dir / "marks");
    Json args = rebase_args("topic", "main");
    args["plan"] = plan;
    EXPECT_TRUE(kill_runner_and_git_in(hook, 1, "interactive_rebase", args.dump()));
    write_file(repo + "/" + in_the_way, "notas del usuario\n");
    std::string answers = invoke("get_pending_rebase", Json{{"repoPath", repo}}.dump()) + "\n";
    answers += invoke("continue_rebase", repo_args().dump()) + "\n";
    EXPECT_TRUE(fs::exists(repo + "/.git/rebase-merge")) << answers;
    fs::rename(repo + "/" + in_the_way, dir / "apartado.txt");
    for (int round = 0; round < 6; ++round) {
      const std::string pending = invoke("get_pending_rebase", Json{{"repoPath", repo}}.dump());
      answers += pending + "\n";
      if (pending == R"({"ok":null})") break;
      answers += invoke("continue_rebase", repo_args().dump()) + "\n";
    }
    EXPECT_FALSE(fs::exists(repo + "/.git/rebase-merge")) << answers;
    EXPECT_TRUE(stored().empty()) << answers;
    return answers;
  }

  std::string hooks = dir / "hooks";
  std::vector<std::string> hashes;
};

TEST_F(StepPutBackTest, ARewordPutBackKeepsThePlansMessage) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const Json plan = Json::array({plan_item(hashes[0], "pick"), plan_item(hashes[1], "pick"),
                                 plan_item(hashes[2], "reword", "C nuevo"), plan_item(hashes[3], "pick")});
  const std::string answers = run_with_file_in_the_way(plan, "t-C.txt");
  EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"A", "B", "C nuevo", "D"})) << answers;
}

// Disabled: shows a fault not mended yet. Git (before 2.42) adds a squash's message to the
// chain's message before it applies the step, and keeps it there when it puts the refused step
// back, so the retried squash adds it again: the commit ends "A\n\nB\n\nB".
TEST_F(StepPutBackTest, DISABLED_ASquashPutBackAddsItsMessageOnce) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const Json plan = Json::array({plan_item(hashes[0], "pick"), plan_item(hashes[1], "squash"),
                                 plan_item(hashes[2], "reword", "C nuevo"), plan_item(hashes[3], "pick")});
  const std::string answers = run_with_file_in_the_way(plan, "t-B.txt");
  EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"A\n\nB", "C nuevo", "D"})) << answers;
}

}  // namespace
}  // namespace tw::rebasetest
