// Where Git stands in a running rebase: the step lists counted, and the progress fields read
// from a real stopped rebase when one of Git's lists cannot be read.
#include <gtest/gtest.h>

#include "git/rebase_operations/rebase_progress.h"
#include "pending_rebase_support.h"

namespace tw::rebasetest {
namespace {

using git::rebases::count_rebase_steps;
using git::rebases::update_rebase_progress;

TEST(RebaseSteps, BlankLinesAndCommentsAreNoSteps) {
  struct Case {
    std::string text;
    std::uint32_t steps;
  };
  const Case cases[] = {
      {"", 0},
      {"\n\n", 0},
      {"pick 1a2b3c4 uno\n", 1},
      {"pick 1a2b3c4 uno\r\npick 5d6e7f8 dos\r\n", 2},
      {"pick 1a2b3c4 uno\n# a comment\n\n   \npick 5d6e7f8 without a final line feed", 2},
      {"   # indented comment\n\tpick 1a2b3c4 uno\n#\n", 1},
      {"exec make\nbreak\nlabel onto\n", 3},
      // Git writes its help lines with the run's comment character: core.commentChar, what
      // "auto" chose, or the control character of the application's interactive runs.
      {"pick 1a2b3c4 uno\n; Rebase onto 5d6e7f8\n;\n; Commands:\n", 1},
      {"pick 1a2b3c4 uno\n\x01 Rebase onto 5d6e7f8\n\x01 p, pick <commit> = use commit\n", 1},
      {"@ Rebase\n  % indented\npick 1a2b3c4 uno\n| c\n", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(count_rebase_steps(c.text), c.steps) << c.text;
}

class RebaseProgressTest : public RecordedRebaseTest {
 protected:
  std::string rebase_file(const std::string& name) {
    return repo + "/" + trimmed(git_out(repo, {"rev-parse", "--git-path", "rebase-merge/" + name}));
  }
};

TEST_F(RebaseProgressTest, AnUnreadableListLeavesTheValuesItFeedsAbsent) {
  published_feature();
  rebase_stops_in(repo);
  RebaseOperation op = record("rebase-1-1-1");
  op.total_commits = 99;

  fs::remove(rebase_file("git-rebase-todo"));
  update_rebase_progress(op, repo, git::system_git());
  EXPECT_EQ(op.applied_commits, std::optional<std::uint32_t>(2));
  EXPECT_EQ(op.total_commits, std::nullopt) << "no remaining list, no total";
  EXPECT_TRUE(op.current_commit.has_value());

  write_file(rebase_file("done"), "pick \xff\xfe bad\n");
  update_rebase_progress(op, repo, git::system_git());
  EXPECT_EQ(op.applied_commits, std::nullopt) << "a done list that is not UTF-8 is not read";
  EXPECT_EQ(op.total_commits, std::nullopt);
}

TEST_F(RebaseProgressTest, NoRebaseLeavesEveryValueAbsent) {
  published_feature();
  RebaseOperation op = record("rebase-1-1-1");
  op.current_commit = "1a2b3c4";
  op.applied_commits = 1;
  op.total_commits = 2;
  update_rebase_progress(op, repo, git::system_git());
  EXPECT_EQ(op.current_commit, std::nullopt);
  EXPECT_EQ(op.applied_commits, std::nullopt);
  EXPECT_EQ(op.total_commits, std::nullopt);
}

}  // namespace
}  // namespace tw::rebasetest
