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

namespace tw::git {
namespace {

using namespace remotestest;

class PullWithoutUpstream : public RemoteRepo {};

// A branch with nothing to pull from: the answer says why and what to do, Git's words kept as
// the detail.
TEST_F(PullWithoutUpstream, SaysWhyInSpanishWithGitsTextAsTheDetail) {
  const std::string fresh = dir / "fresh";
  git_out(dir.path(), {"init", "-q", "-b", "main", "fresh"});
  git_out(fresh, {"remote", "add", "origin", origin_url()});
  git_out(repo, {"checkout", "-q", "-b", "local-only"});
  const std::string detached = dir / "detached";
  git_out(dir.path(), {"clone", "-q", origin_url(), "detached"});
  git_out(detached, {"checkout", "-q", "--detach", "HEAD"});

  struct Case {
    std::string name, folder, sentence, git_words;
  };
  const Case cases[] = {
      {"a new repository's branch without commits", fresh,
       "La rama «main» todavía no tiene commits ni una rama remota de la que traer cambios. Haz el primer commit y "
       "publícala con Push.",
       "no such branch"},
      {"a branch never published", repo,
       "La rama «local-only» no sigue ninguna rama remota. Publícala con Push, o vincúlala a una rama remota desde "
       "su menú en la lista de ramas.",
       "no upstream configured"},
      {"a detached HEAD", detached, "No estás en ninguna rama: cambia a una rama para hacer Pull.", "HEAD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto refused = call("pull_repository", {{"repoPath", c.folder}});
    ASSERT_FALSE(refused) << refused.value().dump();
    EXPECT_EQ(refused.error(), c.sentence);
    EXPECT_NE(refused.err().detail.find(c.git_words), std::string::npos) << refused.err().detail;
  }
}

}  // namespace
}  // namespace tw::git
