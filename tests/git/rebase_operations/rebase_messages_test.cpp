// Messages of an interactive rebase through the real commands: a reword message is stored as
// written, "#" lines included, and so are the messages a squash chain or a commit made while
// continuing keeps, whatever the user's commit.cleanup and core.commentChar say; Git's own
// comment lines never reach a commit.
#include <gtest/gtest.h>

#include "../hostile_git_config.h"
#include "rebase_test_support.h"

namespace tw::rebasetest {
namespace {

// The user's own message settings, on top of the hostile ones every test meets.
const struct {
  const char* name;
  const char* settings;
} kUserSettings[] = {
    {"Git's defaults", ""},
    {"cleanup strip", "[commit]\n\tcleanup = strip\n"},
    {"cleanup strip, comments with ;", "[commit]\n\tcleanup = strip\n[core]\n\tcommentChar = \";\"\n"},
    {"cleanup scissors, chosen comment character", "[commit]\n\tcleanup = scissors\n[core]\n\tcommentChar = auto\n"},
    {"cleanup whitespace", "[commit]\n\tcleanup = whitespace\n"},
    {"verbose commits", "[commit]\n\tverbose = true\n"},
    {"verbose commits, cleanup strip", "[commit]\n\tverbose = true\n\tcleanup = strip\n"},
};

class RebaseMessagesTest : public RebaseTest {
 protected:
  void user_settings(const std::string& extra) {
    write_file(home + "/hostile.gitconfig",
               "[include]\n\tpath = " + gittest::hostile_git_settings_path() + "\n" + extra);
  }
  Result<Json> run_plan(const std::string& source, const Json& plan) {
    Json a = rebase_args(source, "main");
    a["plan"] = plan;
    return app.call("interactive_rebase", a);
  }
};

TEST_F(RebaseMessagesTest, RewordAndSquashMessagesAreStoredAsWritten) {
  int row = 0;
  for (const auto& user : kUserSettings) {
    SCOPED_TRACE(user.name);
    user_settings(user.settings);
    const std::string topic = "topic-" + std::to_string(row);
    const bool in_place = row++ % 2 == 1;
    auto h = commits_on(topic, {"A", "B", "C", "D\n\n#kept from the commit"});
    commit_files(repo, {{"main-" + topic + ".txt", "m\n"}}, "main moves");
    if (in_place) git_out(repo, {"checkout", "-q", topic});

    auto answer = run_plan(
        topic, Json::array({plan_item(h[0], "reword", "#42: fix login\n\n#body kept\n"), plan_item(h[1], "squash"),
                            plan_item(h[2], "reword", "; semicolon first\n  # indented\n"), plan_item(h[3], "pick")}));
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer.value()["status"], "completed");
    EXPECT_EQ(messages("main", topic),
              (std::vector<std::string>{"#42: fix login\n\n#body kept\n\nB", "; semicolon first\n  # indented",
                                        "D\n\n#kept from the commit"}));
    EXPECT_TRUE(stored().empty());
    git_out(repo, {"checkout", "-q", "main"});
  }
}

TEST_F(RebaseMessagesTest, ACommitMadeWhileContinuingKeepsItsOwnLinesOnly) {
  int row = 0;
  for (const auto& user : kUserSettings) {
    SCOPED_TRACE(user.name);
    user_settings(user.settings);
    const std::string topic = "topic-" + std::to_string(row++);
    const std::string line = "line " + topic;
    git_out(repo, {"checkout", "-q", "-b", topic});
    auto x = commit_files(repo, {{"a.txt", "one\nTOPIC " + line + "\nthree\n"}}, "X\n\n#7 stays");
    auto y = commits_on(topic, {"Y"})[0];
    git_out(repo, {"checkout", "-q", "main"});
    commit_files(repo, {{"a.txt", "one\nMAIN " + line + "\nthree\n"}}, "main edit");
    git_out(repo, {"checkout", "-q", topic});

    auto answer = run_plan(topic, Json::array({plan_item(x, "pick"), plan_item(y, "reword", "#Y new")}));
    ASSERT_TRUE(answer) << answer.error();
    ASSERT_EQ(answer.value()["status"], "conflicted");
    write_file(repo + "/a.txt", "one\nBOTH\nthree\n");
    git_out(repo, {"add", "a.txt"});
    auto continued = app.call("continue_rebase", repo_args());
    ASSERT_TRUE(continued) << continued.error();
    EXPECT_EQ(continued.value()["status"], "completed");
    EXPECT_EQ(messages("main", topic), (std::vector<std::string>{"X\n\n#7 stays", "#Y new"}));
    git_out(repo, {"checkout", "-q", "main"});
  }
}

}  // namespace
}  // namespace tw::rebasetest
