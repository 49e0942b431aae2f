// Interactive rebases through the real commands: the plan's reordering, rewords, squashes,
// fixups and drops, and reword messages that land on their own commits also when Git stops
// on a conflict or an "edit" step before them.
#include <gtest/gtest.h>

#include "rebase_test_support.h"

namespace tw::rebasetest {
namespace {

class InteractiveRebaseTest : public RebaseTest {
 protected:
  Result<Json> run_plan(const std::string& source, const Json& plan) {
    Json a = rebase_args(source, "main");
    a["plan"] = plan;
    return app.call("interactive_rebase", a);
  }
  // topic: its own commits, then one of main's touching a.txt when `conflicting` is given.
  std::vector<std::string> topic(const std::vector<std::string>& messages_of_topic) {
    auto hashes = commits_on("topic", messages_of_topic);
    commit_files(repo, {{"main.txt", "m\n"}}, "main moves");
    return hashes;
  }
  void resolve(const std::string& folder) {
    write_file(folder + "/a.txt", "one\nBOTH\nthree\n");
    git_out(folder, {"add", "a.txt"});
  }
};

TEST_F(InteractiveRebaseTest, IsolatedPlanReordersRewordsFoldsAndDrops) {
  auto h = topic({"A", "B", "C", "D", "E"});
  const std::string before = whole_state(repo);
  auto answer =
      run_plan("topic", Json::array({plan_item(h[2], "reword", "C new\n\nwith a body\n\n"), plan_item(h[0], "pick"),
                                     plan_item(h[1], "squash"), plan_item(h[3], "drop"), plan_item(h[4], "fixup")}));
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer.value()["status"], "completed");
  const Json& op = answer.value()["operation"];
  EXPECT_EQ(op["interactive"], true);
  EXPECT_EQ(op["interactiveTodo"].size(), 5u);
  EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"C new\n\nwith a body", "A\n\nB"}));
  const std::string files = git_out(repo, {"ls-tree", "--name-only", "topic"});
  EXPECT_EQ(files.find("topic-3.txt"), std::string::npos);  // D dropped
  EXPECT_NE(files.find("topic-4.txt"), std::string::npos);  // E folded in
  EXPECT_EQ(whole_state(repo), before);
  EXPECT_TRUE(stored().empty());
  EXPECT_FALSE(fs::exists(editors_dir()));
}

TEST_F(InteractiveRebaseTest, RewordsLandOnTheirCommitsAfterAConflict) {
  auto x = commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "X");
  auto y = commits_on("topic", {"Y"})[0];
  auto z = commits_on("topic", {"Z"})[0];
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main edit");
  git_out(repo, {"checkout", "-q", "topic"});
  auto answer = run_plan(
      "topic", Json::array({plan_item(x, "reword", "X new"), plan_item(y, "pick"), plan_item(z, "reword", "Z new")}));
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_EQ(answer.value()["status"], "conflicted");
  resolve(repo);
  auto continued = app.call("continue_rebase", repo_args());
  ASSERT_TRUE(continued) << continued.error();
  EXPECT_EQ(continued.value()["status"], "completed");
  EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"X new", "Y", "Z new"}));
  EXPECT_TRUE(stored().empty());
}

TEST_F(InteractiveRebaseTest, RewordsLandOnTheirCommitsAfterEditStops) {
  auto h = topic({"A", "B", "C", "D", "E"});
  git_out(repo, {"checkout", "-q", "topic"});
  auto answer = run_plan(
      "topic", Json::array({plan_item(h[0], "edit"), plan_item(h[1], "reword", "B new"), plan_item(h[2], "edit"),
                            plan_item(h[3], "pick"), plan_item(h[4], "reword", "E new")}));
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer.value()["status"], "ready-to-continue");
  EXPECT_EQ(answer.value()["operation"]["appliedCommits"], 1);
  EXPECT_EQ(answer.value()["operation"]["totalCommits"], 5);

  // An extra commit made at the stop opens no queued message.
  write_file(repo + "/extra.txt", "x\n");
  git_out(repo, {"add", "extra.txt"});
  git_out(repo, {"commit", "-q", "-m", "extra"});
  auto second = app.call("continue_rebase", repo_args());
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(second.value()["status"], "conflicted");  // stopped again, at the second edit
  EXPECT_EQ(second.value()["operation"]["appliedCommits"], 3);
  auto done = app.call("continue_rebase", repo_args());
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(done.value()["status"], "completed");
  EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"A", "extra", "B new", "C", "D", "E new"}));
  EXPECT_TRUE(stored().empty());
  EXPECT_FALSE(fs::exists(editors_dir()));
}

TEST_F(InteractiveRebaseTest, SkippingAConflictedRewordKeepsTheLaterMessages) {
  auto x = commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "X");
  auto y = commits_on("topic", {"Y"})[0];
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main edit");
  auto answer = run_plan("topic", Json::array({plan_item(x, "reword", "X new"), plan_item(y, "reword", "Y new")}));
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_EQ(answer.value()["status"], "conflicted");
  EXPECT_EQ(answer.value()["operation"]["isolated"], true);
  auto skipped = app.call("skip_rebase", repo_args());
  ASSERT_TRUE(skipped) << skipped.error();
  EXPECT_EQ(skipped.value()["status"], "completed");
  EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"Y new"}));
}

TEST_F(InteractiveRebaseTest, PlanRefusalsComeBeforeAnythingIsRecorded) {
  auto h = topic({"A", "B"});
  auto short_plan = run_plan("topic", Json::array({plan_item(h[0], "pick")}));
  ASSERT_FALSE(short_plan);
  EXPECT_EQ(short_plan.error(), "El plan del rebase cambió desde el preview. Vuelve a cargarlo antes de ejecutar.");
  auto fixup_first = run_plan("topic", Json::array({plan_item(h[0], "fixup"), plan_item(h[1], "pick")}));
  ASSERT_FALSE(fixup_first);
  EXPECT_EQ(fixup_first.error(), "squash y fixup necesitan un commit anterior que conservar.");
  EXPECT_TRUE(stored().empty());
  EXPECT_FALSE(fs::exists(editors_dir()));
}

TEST_F(InteractiveRebaseTest, PlanItemsMayBeArraysAndANullMessageIsRefused) {
  auto h = topic({"A", "B"});
  const std::string bad_plan = "El plan del rebase interactivo no es válido.";
  const struct {
    const char* name;
    Json plan;
  } refused[] = {
      {"null message in an object",
       Json::array({Json{{"hash", h[0]}, {"action", "reword"}, {"message", nullptr}}, plan_item(h[1], "pick")})},
      {"null message in an array", Json::array({Json::array({h[0], "reword", nullptr}), plan_item(h[1], "pick")})},
      {"array of one element", Json::array({Json::array({h[0]}), plan_item(h[1], "pick")})},
      {"array of four elements", Json::array({Json::array({h[0], "pick", "m", "x"}), plan_item(h[1], "pick")})},
      {"object without action", Json::array({Json{{"hash", h[0]}}, plan_item(h[1], "pick")})},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    auto answer = run_plan("topic", c.plan);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), bad_plan);
  }
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"A", "B"}));

  auto arrays = run_plan("topic", Json::array({Json::array({h[0], "reword", "A new"}), Json::array({h[1], "pick"})}));
  ASSERT_TRUE(arrays) << arrays.error();
  EXPECT_EQ(arrays.value()["status"], "completed");
  EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"A new", "B"}));
}

TEST_F(InteractiveRebaseTest, SkippingTheLastStepOfAPublishedBranchLeavesAPushState) {
  const std::string remote = dir / "remote.git";
  git_out(dir.path(), {"init", "-q", "--bare", remote});
  git_out(repo, {"remote", "add", "origin", "file://" + remote});
  auto y = commits_on("topic", {"Y"})[0];
  auto x = commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "X");
  git_out(repo, {"push", "-q", "-u", "origin", "topic"});
  const std::string published = tip("topic");
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main edit");
  git_out(repo, {"checkout", "-q", "topic"});
  auto answer = run_plan("topic", Json::array({plan_item(y, "reword", "Y new"), plan_item(x, "pick")}));
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_EQ(answer.value()["status"], "conflicted");
  EXPECT_EQ(answer.value()["operation"]["publishedCommits"], 2);
  auto skipped = app.call("skip_rebase", repo_args());
  ASSERT_TRUE(skipped) << skipped.error();
  EXPECT_EQ(skipped.value()["status"], "completed");
  EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"Y new"}));
  EXPECT_TRUE(stored().empty());
  EXPECT_FALSE(fs::exists(editors_dir()));
  auto state = app.call("get_rebase_push_state", Json{{"repoPath", repo}});
  ASSERT_TRUE(state) << state.error();
  EXPECT_EQ(state.value()["branch"], "topic");
  EXPECT_EQ(state.value()["remoteHeadBefore"], published);
  EXPECT_EQ(state.value()["localHeadAfter"], tip("topic"));
}

}  // namespace
}  // namespace tw::rebasetest
