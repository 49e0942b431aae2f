// A merge stopped on conflicts answers with Git's own conflict lines, which Git writes to
// standard output, even when something else writes to standard error meanwhile: a hook Git
// runs while it updates references, or rerere noting the conflicts it records.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "merge_test_support.h"

namespace tw::mergetest {
namespace {

enum class Noise { Hook, Rerere };

struct AnswerCase {
  const char* name;
  Noise noise;
  const char* command;  // merge_branches or merge_branch
  const char* target;   // "main" is the workspace's branch, "release" is merged isolated
};

class ConflictAnswerTest : public MergeTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ConflictAnswerTest, KeepsGitsConflictLines) {
  const AnswerCase& c = GetParam();
  commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic");
  commit_on("release", {{"a.txt", "one\nRELEASE\nthree\n"}}, "release");
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main");
  if (c.noise == Noise::Hook) {
    const std::string hook = repo + "/.git/hooks/reference-transaction";
    write_file(hook, "#!/bin/sh\necho 'noted by the team hook' >&2\n");
    ::chmod(hook.c_str(), 0755);
  } else {
    git_out(repo, {"config", "rerere.enabled", "true"});
  }

  std::string text;
  if (std::string(c.command) == "merge_branch") {
    auto answer = app.call("merge_branch", Json{{"repoPath", repo}, {"sourceBranch", "topic"}});
    ASSERT_FALSE(answer) << answer.value().dump();
    EXPECT_EQ(answer.error_kind(), ErrKind::Conflict);
    text = answer.error();
  } else {
    auto answer = app.call("merge_branches", args("topic", c.target));
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer.value()["status"], "conflicted");
    text = answer.value()["output"];
    if (answer.value()["operation"]["isolated"] == true) {
      EXPECT_EQ(answer.value()["operation"]["failureDetail"], text);
    }
  }
  EXPECT_NE(text.find("CONFLICT (content): Merge conflict in a.txt"), std::string::npos) << text;
  EXPECT_NE(text.find("Automatic merge failed; fix conflicts and then commit the result."), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Answers, ConflictAnswerTest,
                         ::testing::Values(AnswerCase{"HookInPlace", Noise::Hook, "merge_branches", "main"},
                                           AnswerCase{"HookIsolated", Noise::Hook, "merge_branches", "release"},
                                           AnswerCase{"HookMergeBranch", Noise::Hook, "merge_branch", "main"},
                                           AnswerCase{"RerereInPlace", Noise::Rerere, "merge_branches", "main"},
                                           AnswerCase{"RerereIsolated", Noise::Rerere, "merge_branches", "release"},
                                           AnswerCase{"RerereMergeBranch", Noise::Rerere, "merge_branch", "main"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw::mergetest
