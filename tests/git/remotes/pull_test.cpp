// Pull through the dispatcher on real repositories: what its answer says was integrated, and
// the user's automatic-stash settings, which must never set local work aside.
#include "remote_test_support.h"

namespace tw::git {
namespace {

using namespace remotestest;

class Pull : public RemoteRepo {};

// The answer says whether the pull brought anything, whatever words Git or the files use.
TEST_F(Pull, TheAnswerSaysWhetherAnythingWasIntegrated) {
  git_out(dir / "seed", {"pull", "-q", "--ff-only", dir / "origin.git", "main"});
  commit_files(dir / "seed", {{"docs/staying-up-to-date.md", "Already up to date. No changes.\n"}},
               "Already up to date");
  git_out(dir / "seed", {"push", "-q", dir / "origin.git", "main"});
  const std::string incoming = trimmed(git_out(dir / "seed", {"rev-parse", "HEAD"}));

  auto brought = call("pull_repository", {{"repoPath", repo}});
  ASSERT_TRUE(brought) << brought.error();
  ASSERT_TRUE(brought.value().is_object()) << brought.value().dump();
  EXPECT_EQ(brought.value()["integrated"], true);
  const std::string output = brought.value()["output"].get<std::string>();
  EXPECT_NE(output.find("staying-up-to-date.md"), std::string::npos) << output;
  EXPECT_EQ(head(repo), incoming);

  auto again = call("pull_repository", {{"repoPath", repo}});
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again.value()["integrated"], false) << again.value().dump();
  EXPECT_TRUE(again.value()["output"].is_string()) << again.value().dump();
  EXPECT_EQ(head(repo), incoming);
}

// A local edit of a file the incoming commits change: the pull is refused as it is without
// any setting, the edit stays as it was, nothing is stashed and no conflict is left.
TEST_F(Pull, AutomaticStashSettingsNeverSetLocalWorkAside) {
  git_out(dir / "seed", {"pull", "-q", "--ff-only", dir / "origin.git", "main"});
  commit_files(dir / "seed", {{"a.txt", "remoto\n"}}, "cambia a");
  git_out(dir / "seed", {"push", "-q", dir / "origin.git", "main"});
  write_file(repo + "/a.txt", "local\n");

  const std::pair<std::string, std::string> settings[] = {
      {"none", ""},
      {"merge.autoStash", "[merge]\n\tautoStash = true\n"},
      {"pull.rebase with both autoStash",
       "[pull]\n\trebase = true\n[rebase]\n\tautoStash = true\n"
       "[merge]\n\tautoStash = true\n"},
  };
  for (const auto& [name, text] : settings) {
    SCOPED_TRACE(name);
    HostileSettings hostile(dir.path(), text);
    auto refused = call("pull_repository", {{"repoPath", repo}});
    ASSERT_FALSE(refused) << refused.value().dump();
    EXPECT_EQ(refused.err().kind, ErrKind::WouldOverwrite) << refused.error();
    EXPECT_EQ(read_file(repo + "/a.txt"), "local\n");
    EXPECT_EQ(head(repo), first);
    EXPECT_EQ(git_out(repo, {"stash", "list"}), "");
    EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), " M a.txt\n");
  }
}

}  // namespace
}  // namespace tw::git
