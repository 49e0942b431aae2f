// Merges that the user's Git set-up refuses to commit (a failing pre-merge-commit hook, a
// signing program that fails): the answer is Git's own text, never a conflict, and nothing of
// the merge is left behind, in place or in the temporary worktree.
#include <gtest/gtest.h>

#include "git/merge_operations/merge_store.h"
#include "merge_test_support.h"
#include "refusal_support.h"

namespace tw::mergetest {
namespace {

class MergeRefusalTest : public MergeTest {
 protected:
  std::vector<std::string> worktree_lines() {
    std::vector<std::string> out;
    for (const std::string& line : split(git_out(repo, {"worktree", "list", "--porcelain"})))
      if (line.rfind("worktree ", 0) == 0) out.push_back(line.substr(9));
    return out;
  }
  static std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }
  std::size_t records() {
    auto all = git::merges::load_merge_operations(data_dir);
    EXPECT_TRUE(all) << all.error();
    return all ? all.value().size() : 0;
  }
};

struct StartCase {
  Refusal refusal;
  const char* command;  // merge_branches or merge_branch
  const char* target;   // "main" is the workspace's branch, "release" is merged isolated
};

TEST_F(MergeRefusalTest, ARefusedMergeAnswersGitsTextAndLeavesNothingPending) {
  const std::vector<StartCase> cases = {
      {Refusal::RepositoryHook, "merge_branches", "main"}, {Refusal::RepositoryHook, "merge_branches", "release"},
      {Refusal::HooksPathHook, "merge_branches", "main"},  {Refusal::HooksPathHook, "merge_branches", "release"},
      {Refusal::FailingSigner, "merge_branches", "main"},  {Refusal::FailingSigner, "merge_branches", "release"},
      {Refusal::RepositoryHook, "merge_branch", "main"},   {Refusal::FailingSigner, "merge_branch", "main"},
  };
  commit_on("topic", {{"t.txt", "t\n"}}, "topic");
  commit_on("release", {{"r.txt", "r\n"}}, "release");
  commit_files(repo, {{"m.txt", "m\n"}}, "main moves");
  RefusingSetup setup(env, repo, home);

  for (const StartCase& c : cases) {
    const std::string label = std::string(refusal_name(c.refusal)) + ", " + c.command + " into " + c.target;
    const std::string target_before = tip(c.target);
    const std::string expected = setup.install(c.refusal, "pre-merge-commit");
    Json a = args("topic", c.target);
    if (std::string(c.command) == "merge_branch") a = Json{{"repoPath", repo}, {"sourceBranch", "topic"}};

    auto answer = app.call(c.command, a);
    ASSERT_FALSE(answer) << label << ": " << answer.value().dump();
    EXPECT_NE(answer.error().find(expected), std::string::npos) << label << ": " << answer.error();
    EXPECT_EQ(operation_left_in(repo), "") << label;
    EXPECT_EQ(tip(c.target), target_before) << label;
    EXPECT_EQ(worktree_lines(), std::vector<std::string>{repo}) << label;
    EXPECT_EQ(records(), 0u) << label;
    EXPECT_EQ(call("get_pending_merge", Json{{"repoPath", repo}}), "ok:null") << label;
    EXPECT_EQ(call("continue_merge", Json{{"repoPath", repo}, {"operationId", nullptr}}),
              "error:No hay un merge pendiente para continuar.")
        << label;

    // The branch is free again: without the refusal the same merge goes through.
    setup.remove();
    auto again = app.call("merge_branches", args("topic", c.target));
    ASSERT_TRUE(again) << label << ": " << again.error();
    EXPECT_EQ(again.value()["status"], "completed") << label;
    if (std::string(c.target) == "main")
      git_out(repo, {"reset", "-q", "--hard", target_before});
    else
      git_out(repo, {"branch", "-f", c.target, target_before});
  }
}

}  // namespace
}  // namespace tw::mergetest
