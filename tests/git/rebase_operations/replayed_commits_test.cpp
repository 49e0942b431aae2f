// What a rebase replays when the base already has some of the source's changes: the preview
// counts and lists what Git replays (a commit cherry-picked onto the base is not), and an
// interactive rebase of the listed commits runs through, dropping a commit the base's
// changes leave empty instead of stopping at it.
#include <gtest/gtest.h>

#include "rebase_test_support.h"

namespace tw::rebasetest {
namespace {

class ReplayedCommitsTest : public RebaseTest {
 protected:
  std::uint32_t commits_between(const std::string& base, const std::string& branch) {
    return static_cast<std::uint32_t>(std::stoul(git_out(repo, {"rev-list", "--count", base + ".." + branch})));
  }
};

TEST_F(ReplayedCommitsTest, ThePreviewCountsWhatGitReplays) {
  auto h = commits_on("topic", {"A", "B", "C", "D", "E"});
  git_out(repo, {"cherry-pick", h[2]});
  commit_files(repo, {{"main.txt", "m\n"}}, "main moves");

  auto preview = app.call("preview_rebase", rebase_args("topic", "main"));
  ASSERT_TRUE(preview) << preview.error();
  auto listed = app.call("preview_interactive_rebase", rebase_args("topic", "main"));
  ASSERT_TRUE(listed) << listed.error();
  std::vector<std::string> hashes;
  for (const Json& commit : listed.value()["commits"]) hashes.push_back(commit["hash"]);
  EXPECT_EQ(hashes, (std::vector<std::string>{h[0], h[1], h[3], h[4]}));

  auto rebased = app.call("rebase_branches", rebase_args("topic", "main"));
  ASSERT_TRUE(rebased) << rebased.error();
  EXPECT_EQ(rebased.value()["status"], "completed");
  EXPECT_EQ(preview.value()["commitsToReapply"], commits_between("main", "topic"));
  EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"A", "B", "D", "E"}));
}

TEST_F(ReplayedCommitsTest, PublishedCommitsCountOnlyWhatIsReplayed) {
  const std::string remote = dir / "remote.git";
  git_out(dir.path(), {"init", "-q", "--bare", remote});
  git_out(repo, {"remote", "add", "origin", "file://" + remote});
  for (const char* name : {"t1", "t2"}) commit_on("topic", {{std::string(name) + ".txt", "x\n"}}, name);
  git_out(repo, {"push", "-q", "-u", "origin", "topic"});
  commit_on("topic", {{"t3.txt", "x\n"}}, "t3");
  git_out(repo, {"cherry-pick", commit_on("topic", {{"t4.txt", "x\n"}}, "t4")});  // not published, on main already

  auto preview = app.call("preview_rebase", rebase_args("topic", "main"));
  ASSERT_TRUE(preview) << preview.error();
  EXPECT_EQ(preview.value()["commitsToReapply"], 3);
  EXPECT_EQ(preview.value()["publishedCommits"], 2);
}

TEST_F(ReplayedCommitsTest, AnInteractiveRebaseOfTheListedCommitsRunsThroughWithoutStopping) {
  for (const bool in_place : {false, true}) {
    SCOPED_TRACE(in_place ? "in place" : "isolated");
    const std::string topic = in_place ? "topic-here" : "topic-apart";
    const std::string x_file = topic + "-x.txt";
    commit_files(repo, {{x_file, "1\n2\n3\n4\n5\n6\n"}}, "x file");
    git_out(repo, {"checkout", "-q", "-b", topic});
    commit_files(repo, {{topic + "-a.txt", "a\n"}}, "A");
    auto b = commit_files(repo, {{topic + "-b.txt", "b\n"}}, "B");
    commit_files(repo, {{x_file, "1\nTWO\n3\n4\n5\n6\n"}}, "X");  // main's later change holds it and more
    commit_files(repo, {{topic + "-c.txt", "c\n"}}, "C");
    git_out(repo, {"checkout", "-q", "main"});
    git_out(repo, {"cherry-pick", b});
    commit_files(repo, {{x_file, "1\nTWO\n3\n4\n5\nSIX\n"}}, "main takes X and more");
    if (in_place) git_out(repo, {"checkout", "-q", topic});

    auto listed = app.call("preview_interactive_rebase", rebase_args(topic, "main"));
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_EQ(listed.value()["preview"]["commitsToReapply"], 3);
    Json plan = Json::array();
    for (const Json& commit : listed.value()["commits"]) plan.push_back(plan_item(commit["hash"], "pick"));
    EXPECT_EQ(plan.size(), 3u);
    Json args = rebase_args(topic, "main");
    args["plan"] = plan;
    auto answer = app.call("interactive_rebase", args);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer.value()["status"], "completed");
    EXPECT_EQ(messages("main", topic), (std::vector<std::string>{"A", "C"}));
    EXPECT_TRUE(stored().empty());
    git_out(repo, {"checkout", "-q", "main"});
  }
}

}  // namespace
}  // namespace tw::rebasetest
