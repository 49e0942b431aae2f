// A rebase stopped on conflicts answers, as a merge does, with Git's own conflict lines, which
// Git writes to standard output, beside its message on standard error.
#include <gtest/gtest.h>

#include "rebase_test_support.h"

namespace tw::rebasetest {
namespace {

enum class Step { InPlace, Isolated, Continue };

class RebaseConflictAnswerTest : public RebaseTest, public ::testing::WithParamInterface<Step> {};

TEST_P(RebaseConflictAnswerTest, KeepsGitsConflictLines) {
  commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic changes a");
  commit_on("topic", {{"b.txt", "one\nTOPIC\n"}}, "topic changes b");
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}, {"b.txt", "one\nMAIN\n"}}, "main changes both");
  if (GetParam() != Step::Isolated) git_out(repo, {"checkout", "-q", "topic"});
  auto started = app.call("rebase_branches", rebase_args("topic", "main"));
  ASSERT_TRUE(started) << started.error();
  Json answer = started.value();
  std::string conflicted = "a.txt";
  if (GetParam() == Step::Continue) {
    write_file(repo + "/a.txt", "one\nBOTH\nthree\n");
    git_out(repo, {"add", "a.txt"});
    auto continued = app.call("continue_rebase", repo_args());
    ASSERT_TRUE(continued) << continued.error();
    answer = continued.value();
    conflicted = "b.txt";
  }
  ASSERT_EQ(answer["status"], "conflicted") << answer.dump();
  const std::string output = answer["output"];
  // "CONFLICT (content): ..." for a.txt, which the base has; "CONFLICT (add/add): ..." for b.txt.
  EXPECT_NE(output.find("CONFLICT ("), std::string::npos) << output;
  EXPECT_NE(output.find("Merge conflict in " + conflicted), std::string::npos) << output;
  EXPECT_NE(output.find("could not apply"), std::string::npos) << output;
  // Git's progress ("Rebasing (1/2)" each ended by a carriage return) is no part of the answer.
  EXPECT_EQ(output.find("Rebasing ("), std::string::npos) << output;
  EXPECT_EQ(output.find('\r'), std::string::npos) << output;
  EXPECT_EQ(answer["operation"]["failureDetail"], output);
}

INSTANTIATE_TEST_SUITE_P(Answers, RebaseConflictAnswerTest,
                         ::testing::Values(Step::InPlace, Step::Isolated, Step::Continue));

}  // namespace
}  // namespace tw::rebasetest
