// Merges that the user's Git set-up refuses to commit (a failing pre-merge-commit hook, a
// signing program that fails): the answer says in Spanish that the merge was undone, with Git's
// own text after it, never a conflict, and nothing of the merge is left behind, in place or in
// the temporary worktree.
#include <gtest/gtest.h>

#include "git/merge_operations/merge_store.h"
#include "git/operations/refused_operations.h"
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
    // Git's "use 'git commit' to complete the merge" is the detail of the sentence.
    EXPECT_EQ(answer.error(), git::operations::undone_refusal_sentence("merge")) << label;
    EXPECT_NE(answer.err().detail.find(expected), std::string::npos) << label << ": " << answer.err().detail;
    EXPECT_NE(answer.error_kind(), ErrKind::Conflict) << label;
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

// Merge settings of the user's that stop a merge before it starts fail with Git's own text, of
// a kind that is no conflict, and never make a merge do more: a requirement of signed commits,
// or an automatic stash that would set the workspace's changes aside and bring them back over
// the merge.
struct SettingCase {
  const char* name;
  const char* settings;  // lines of the user's global configuration, beside the hostile ones
  const char* command;   // merge_branches or merge_branch
  const char* target;
  const char* expected;  // the text Git's answer must carry
  ErrKind kind;
};

TEST_F(MergeRefusalTest, UsersMergeSettingsFailWithGitsText) {
  const SettingCase cases[] = {
      {"signatures required, in place", "[merge]\n\tverifySignatures = true\n", "merge_branches", "main",
       "does not have a GPG signature", ErrKind::Git},
      {"signatures required, isolated", "[merge]\n\tverifySignatures = true\n", "merge_branches", "release",
       "does not have a GPG signature", ErrKind::Git},
      {"automatic stash, in place", "[merge]\n\tautoStash = true\n", "merge_branches", "main",
       "would be overwritten by merge", ErrKind::WouldOverwrite},
      {"automatic stash, merge_branch", "[merge]\n\tautoStash = true\n", "merge_branch", "main",
       "would be overwritten by merge", ErrKind::WouldOverwrite},
  };
  commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic");
  commit_on("release", {{"r.txt", "r\n"}}, "release");
  commit_files(repo, {{"m.txt", "m\n"}}, "main moves");
  // The workspace's own change to a file the merge changes.
  write_file(repo + "/a.txt", "one\nMINE\nthree\n");

  for (const SettingCase& c : cases) {
    const std::string target_before = tip(c.target);
    write_file(home + "/settings.gitconfig",
               "[include]\n\tpath = " + hostile_git_settings_path() + "\n" + std::string(c.settings));
    env.set("GIT_CONFIG_GLOBAL", home + "/settings.gitconfig");
    Json a = args("topic", c.target);
    if (std::string(c.command) == "merge_branch") a = Json{{"repoPath", repo}, {"sourceBranch", "topic"}};

    auto answer = app.call(c.command, a);
    ASSERT_FALSE(answer) << c.name << ": " << answer.value().dump();
    // Git's words are the message, or the detail of the sentence that explains them.
    EXPECT_NE(answer.err().original_text().find(c.expected), std::string::npos) << c.name << ": " << answer.error();
    // Local changes in the way are named in the user's words.
    if (c.kind == ErrKind::WouldOverwrite) {
      EXPECT_EQ(answer.error(),
                "Git se detuvo para no perder tus cambios sin commit en «a.txt». Haz un commit con esos cambios o "
                "guárdalos en un stash, y vuelve a intentarlo.")
          << c.name;
    }
    EXPECT_EQ(answer.error_kind(), c.kind) << c.name;
    EXPECT_EQ(tip(c.target), target_before) << c.name;
    EXPECT_EQ(read_file(repo + "/a.txt"), "one\nMINE\nthree\n") << c.name;
    EXPECT_EQ(git_out(repo, {"stash", "list"}), "") << c.name;
    EXPECT_EQ(operation_left_in(repo), "") << c.name;
    EXPECT_EQ(worktree_lines(), std::vector<std::string>{repo}) << c.name;
    EXPECT_EQ(records(), 0u) << c.name;
  }
}

}  // namespace
}  // namespace tw::mergetest
