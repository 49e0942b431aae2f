// A rebase whose application is killed while Git runs it: Git, in a session of its own, goes
// on alone (or is killed with it), and a new process of the application finishes the rebase
// with every step of the plan, none dropped or changed. Git is held in its post-commit hook,
// at the first commit of the run that is killed.
#include <gtest/gtest.h>

#include <functional>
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
  // (refused), moves the file away and continues until nothing is pending. The answers. With
  // `where` Isolated, the branch is not checked out: the rebase runs in a worktree of its own,
  // whose own checkout comes first, and the file is put there.
  // `moved` runs once the user has moved the file, with the folder where the rebase runs.
  std::string run_with_file_in_the_way(const Json& plan, const std::string& in_the_way, Where where = Where::InPlace,
                                       const std::function<void(const std::string&)>& moved = nullptr) {
    if (where == Where::Isolated) git_out(repo, {"checkout", "-q", "main"});
    CountedHook hook(hooks, "post-checkout", dir / "marks");
    Json args = rebase_args("topic", "main");
    args["plan"] = plan;
    EXPECT_TRUE(kill_runner_and_git_in(hook, where == Where::Isolated ? 2 : 1, "interactive_rebase", args.dump()));
    std::string folder = repo;
    if (where == Where::Isolated) {
      auto records = stored();
      EXPECT_TRUE(records.size() == 1 && records[0].isolated && records[0].temporary_worktree_path);
      if (records.size() == 1 && records[0].temporary_worktree_path) folder = *records[0].temporary_worktree_path;
    }
    write_file(folder + "/" + in_the_way, "notas del usuario\n");
    std::string answers = invoke("get_pending_rebase", Json{{"repoPath", repo}}.dump()) + "\n";
    answers += invoke("continue_rebase", repo_args().dump()) + "\n";
    EXPECT_TRUE(fs::exists(rebase_state_file(folder, "done"))) << answers;
    fs::rename(folder + "/" + in_the_way, dir / "apartado.txt");
    if (moved) moved(folder);
    for (int round = 0; round < 6; ++round) {
      const std::string pending = invoke("get_pending_rebase", Json{{"repoPath", repo}}.dump());
      answers += pending + "\n";
      if (pending == R"({"ok":null})") break;
      answers += invoke("continue_rebase", repo_args().dump()) + "\n";
    }
    EXPECT_FALSE(fs::exists(repo + "/.git/rebase-merge")) << answers;
    EXPECT_TRUE(stored().empty()) << answers;
    EXPECT_EQ(read_file(dir / "apartado.txt"), "notas del usuario\n");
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

// A squash or fixup step put back: Git (before 2.42) adds the step's message to the chain's
// message before it applies the step and keeps it there when it puts the refused step back, so
// the retried step would add it a second time ("A\n\nB\n\nB"). Each commit ends with every
// message of its chain once, a fixup's left out, and the other commits keep their messages.
// What else a Git killed at the put-back step could have left: the step's message added to the
// chain's message without the step in the chain's list of counted steps (Git writes the message
// first), or the step marked done with its message added, before Git applied it (the pending
// check puts it back).
enum class Cut { None, ListNotWritten, MarkedDone };

struct ChainCase {
  const char* name;
  Where where;
  std::vector<const char*> actions;  // for A to D; a reword's message is "<its subject> nuevo"
  const char* in_the_way;            // the file of the step the user's file stops
  std::vector<std::string> expected;
  Cut cut = Cut::None;
};

// Takes the last line off Git's list of counted steps of the chain.
void drop_last_counted_step(const std::string& folder) {
  const std::string path = rebase_state_file(folder, "current-fixups");
  std::string list = read_file(path);
  const std::size_t last = list.rfind('\n');
  write_file(path, last == std::string::npos ? "" : list.substr(0, last));
}

// The state of a Git that took the first step of its todo list, counted it into the chain and
// died: the previous stop's marks gone, the step last in the done list.
void mark_put_back_step_done(const std::string& folder) {
  for (const char* name : {"message", "stopped-sha", "amend"}) fs::remove(rebase_state_file(folder, name));
  git_out(folder, {"update-ref", "-d", "REBASE_HEAD"});
  mark_next_step_done(folder);
}

class ChainPutBackTest : public StepPutBackTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainPutBackTest, TheChainsMessageHoldsEachMessageOnce) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const ChainCase& c = GetParam();
  Json plan = Json::array();
  for (std::size_t i = 0; i < c.actions.size(); ++i) {
    const std::string subject(1, static_cast<char>('A' + i));
    plan.push_back(plan_item(hashes[i], c.actions[i], std::string(c.actions[i]) == "reword" ? subject + " nuevo" : ""));
  }
  std::function<void(const std::string&)> cut;
  if (c.cut == Cut::ListNotWritten) cut = drop_last_counted_step;
  if (c.cut == Cut::MarkedDone) cut = mark_put_back_step_done;
  const std::string answers = run_with_file_in_the_way(plan, c.in_the_way, c.where, cut);
  EXPECT_EQ(messages("main", "topic"), c.expected) << answers;
}

INSTANTIATE_TEST_SUITE_P(
    Chains, ChainPutBackTest,
    ::testing::Values(
        ChainCase{
            "Squash", Where::InPlace, {"pick", "squash", "reword", "pick"}, "t-B.txt", {"A\n\nB", "C nuevo", "D"}},
        ChainCase{"Fixup", Where::InPlace, {"pick", "fixup", "reword", "pick"}, "t-B.txt", {"A", "C nuevo", "D"}},
        ChainCase{"SecondOfTwoSquashes",
                  Where::InPlace,
                  {"pick", "squash", "squash", "pick"},
                  "t-C.txt",
                  {"A\n\nB\n\nC", "D"}},
        ChainCase{"FirstOfTwoSquashes",
                  Where::InPlace,
                  {"pick", "squash", "squash", "pick"},
                  "t-B.txt",
                  {"A\n\nB\n\nC", "D"}},
        ChainCase{"SquashAfterFixup", Where::InPlace, {"pick", "fixup", "squash", "pick"}, "t-C.txt", {"A\n\nC", "D"}},
        ChainCase{"FixupAfterSquash", Where::InPlace, {"pick", "squash", "fixup", "pick"}, "t-C.txt", {"A\n\nB", "D"}},
        ChainCase{"SquashAfterReword",
                  Where::InPlace,
                  {"reword", "squash", "pick", "pick"},
                  "t-B.txt",
                  {"A nuevo\n\nB", "C", "D"}},
        ChainCase{"SecondOfTwoSquashesListNotWritten",
                  Where::InPlace,
                  {"pick", "squash", "squash", "pick"},
                  "t-C.txt",
                  {"A\n\nB\n\nC", "D"},
                  Cut::ListNotWritten},
        ChainCase{"SecondOfTwoSquashesMarkedDone",
                  Where::InPlace,
                  {"pick", "squash", "squash", "pick"},
                  "t-C.txt",
                  {"A\n\nB\n\nC", "D"},
                  Cut::MarkedDone},
        ChainCase{"SquashMarkedDone",
                  Where::InPlace,
                  {"pick", "squash", "reword", "pick"},
                  "t-B.txt",
                  {"A\n\nB", "C nuevo", "D"},
                  Cut::MarkedDone},
        ChainCase{"IsolatedSquash",
                  Where::Isolated,
                  {"pick", "squash", "reword", "pick"},
                  "t-B.txt",
                  {"A\n\nB", "C nuevo", "D"}},
        ChainCase{"IsolatedSecondOfTwoSquashes",
                  Where::Isolated,
                  {"pick", "squash", "squash", "pick"},
                  "t-C.txt",
                  {"A\n\nB\n\nC", "D"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw::rebasetest
