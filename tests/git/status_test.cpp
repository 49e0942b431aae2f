/*
 * Checks how a repository's status is read at two levels: parse_status_output gets hand-written
 * porcelain v2 text, while read_repository_status and read_repository_status_text run the real git
 * on repositories built in a temporary folder. The fixture hands its tests a clone called repo
 * whose main branch already tracks a bare remote. Tests move that clone into a state with git
 * commands, read it, and often compare its entries flattened to lines. The last test joins both
 * levels, comparing the streamed read with a parse of the same query's whole output.
 */
#include "git/status.h"

#include <gtest/gtest.h>

#include "git/runner.h"
#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;

// One line per entry, in the order of the list, so a single string comparison checks count, order
// and fields. The arrow is added only when an old path exists, as in "R. renamed new name.txt <-
// old name.txt".
std::string entries(const RepositoryStatus& status) {
  std::string out;
  for (const auto& e : status.files)
    out += e.status + " " + e.kind + " " + e.path + (e.old_path ? " <- " + *e.old_path : "") + "\n";
  return out;
}

TEST(ParseStatusOutput, HeadersAndEntryKinds) {
  const std::string oid = "0123456789012345678901234567890123456789";
  // The columns between the letter pair and the path: submodule state, three modes and two object
  // names. The spaces at both ends let a path, or a rename's score, follow directly.
  const std::string m = " N... 100644 100644 100644 " + oid + " " + oid + " ";
  // Besides one line for each kind of entry, the text holds lines that must add nothing: the
  // ignored file, a "1" line with too few fields and a "?" without a path. One line ends in CRLF,
  // and its path is expected without the carriage return.
  const std::string text = "# branch.oid " + oid +
                           "\n# branch.head feature\n# branch.upstream origin/feature\n# branch.ab +3 -1\n"
                           "1 A." +
                           m +
                           "added.txt\n"
                           "1 AD" +
                           m +
                           "added then deleted.txt\n"
                           "1 .D" +
                           m +
                           "gone.txt\n"
                           "1 .T" +
                           m +
                           "typechange\n"
                           "1 .M" +
                           m +
                           "with space.txt\r\n"
                           "1 .R" +
                           m +
                           "odd\n"
                           "2 R." +
                           m +
                           "R100 new name.txt\told name.txt\n"
                           "2 C." +
                           m +
                           "C75 copy.txt\tsource.txt\n"
                           "u UU N... 100644 100644 100644 100644 " +
                           oid + " " + oid + " " + oid +
                           " both modified.txt\n"
                           "u DD N... 100644 000000 000000 000000 " +
                           oid + " " + oid + " " + oid +
                           " dd\n"
                           "? nested/deeper/new file.txt\n"
                           "! ignored\n"
                           "1 M. too few fields\n"
                           "?\n";
  RepositoryStatus status;
  parse_status_output(text, status);
  EXPECT_EQ(status.branch, "feature");
  EXPECT_EQ(status.upstream, "origin/feature");
  // The branch.ab line is what shows that the upstream still exists; see the variants below for an
  // upstream without it.
  EXPECT_FALSE(status.upstream_gone);
  EXPECT_EQ(status.ahead, 3);
  EXPECT_EQ(status.behind, 1);
  EXPECT_FALSE(status.clean);
  EXPECT_EQ(entries(status),
            "A. added added.txt\n"
            "AD added added then deleted.txt\n"
            ".D deleted gone.txt\n"
            ".T modified typechange\n"
            ".M modified with space.txt\n"
            ".R renamed odd\n"
            "R. renamed new name.txt <- old name.txt\n"
            "C. renamed copy.txt <- source.txt\n"
            "UU conflict both modified.txt\n"
            "DD conflict dd\n"
            "?? untracked nested/deeper/new file.txt\n");
}

TEST(ParseStatusOutput, BranchLineVariants) {
  struct Case {
    std::string text, branch;
    int ahead, behind;
    std::string upstream = "-";  // "-" for none; a trailing "!" when gone
  };
  // Empty text leaves the default branch name. Each count is read by itself: "+x -1" gives 0 and
  // 1. Repeated values let the last one win, so "+1 +2" is 2, while -9999999999 does not fit an
  // int and leaves behind at 0. An upstream counts as gone when no branch.ab line comes with it;
  // "+0 -0" is enough to keep it.
  const Case cases[] = {
      {"", "Sin rama", 0, 0},
      {"# branch.head (detached)\n", "HEAD separado", 0, 0},
      {"# branch.head main\n# branch.ab +x -1\n", "main", 0, 1},
      {"# branch.head a\n# branch.head b\n# branch.ab +1 +2 -9999999999\n", "b", 2, 0},
      {"# branch.head \n", "", 0, 0},
      {"# branch.head main\n# branch.upstream origin/main\n# branch.ab +0 -0\n", "main", 0, 0, "origin/main"},
      {"# branch.head main\n# branch.upstream origin/main\n", "main", 0, 0, "origin/main!"},
      {"# branch.head rama\n# branch.upstream origin/canción\n", "rama", 0, 0, "origin/canción!"},
  };
  for (const auto& c : cases) {
    // A new status for each case, so that values left by one text can't hide a missing default in
    // the next.
    RepositoryStatus status;
    parse_status_output(c.text, status);
    EXPECT_EQ(status.branch, c.branch) << c.text;
    EXPECT_EQ(status.ahead, c.ahead) << c.text;
    EXPECT_EQ(status.behind, c.behind) << c.text;
    // Folds both upstream fields into one string, so "origin/main!" means a named upstream that is
    // gone.
    EXPECT_EQ(status.upstream.value_or("-") + (status.upstream_gone ? "!" : ""), c.upstream) << c.text;
    // Header lines alone, or no lines, must not make the repository dirty.
    EXPECT_TRUE(status.clean);
  }
}

// A trailing slash does not count as an empty last component, while "/" and "" have no component
// at all and get the fallback name.
TEST(RepositoryName, LastComponentOrFallback) {
  EXPECT_EQ(repository_name("/home/ana/proyecto"), "proyecto");
  EXPECT_EQ(repository_name("/home/ana/canción/"), "canción");
  EXPECT_EQ(repository_name("/"), "Repositorio");
  EXPECT_EQ(repository_name(""), "Repositorio");
}

class StatusRepo : public ::testing::Test {
 protected:
  // The clone is made from a bare copy and not from origin itself, because git by default refuses
  // a push to the branch checked out in a non-bare repository, and a later test pushes main from a
  // second clone.
  void SetUp() override {
    init_repo(dir / "origin");
    commit_files(dir / "origin", {{"base.txt", "base\n"}}, "base");
    git_out(dir.path(), {"clone", "-q", "--bare", dir / "origin", "remote.git"});
    git_out(dir.path(), {"clone", "-q", dir / "remote.git", "repo"});
  }
  std::string repo() const { return dir / "repo"; }
  // EXPECT is used since ASSERT can't return from a function that has a result. On failure the
  // error is recorded and a default status returned, so value() is not called on a failed read.
  RepositoryStatus read() {
    auto status = read_repository_status(repo(), system_git());
    EXPECT_TRUE(status) << status.error();
    return status ? status.value() : RepositoryStatus{};
  }
  TempDir dir;
};

TEST_F(StatusRepo, CleanBranchLevelWithItsUpstream) {
  RepositoryStatus status = read();
  EXPECT_EQ(status.name, "repo");
  EXPECT_EQ(status.root, repo());
  EXPECT_EQ(status.branch, "main");
  EXPECT_EQ(status.ahead, 0);
  EXPECT_EQ(status.behind, 0);
  EXPECT_TRUE(status.clean);
  EXPECT_FALSE(status.merge_in_progress || status.rebase_in_progress || status.cherry_pick_in_progress);
  // Compared as text, which also fixes the order of the keys and the absence of spaces. The folder
  // is pasted in unescaped, so this needs a temporary path without characters that JSON escapes.
  EXPECT_EQ(
      to_json(status).dump(),
      R"({"name":"repo","root":")" + repo() +
          R"(","branch":"main","ahead":0,"behind":0,"clean":true,"mergeInProgress":false,)"
          R"("rebaseInProgress":false,"cherryPickInProgress":false,"revertInProgress":false,"pickInterrupted":false,"pickAbortInterrupted":false,"upstream":"origin/main",)"
          R"("upstreamGone":false,"files":[]})");
}

TEST_F(StatusRepo, AheadAndBehindAgainstALocalBareRemote) {
  // The second clone publishes one commit that repo lacks, while repo makes two of its own: 2
  // ahead and 1 behind once it has fetched.
  git_out(dir.path(), {"clone", "-q", dir / "remote.git", "other"});
  commit_files(dir / "other", {{"theirs.txt", "1"}}, "theirs");
  git_out(dir / "other", {"push", "-q", "origin", "main"});
  commit_files(repo(), {{"mine1.txt", "1"}}, "mine 1");
  commit_files(repo(), {{"mine2.txt", "2"}}, "mine 2");
  // Status compares with the local remote-tracking branch, so without this fetch the pushed commit
  // would be unknown and behind would be 0.
  git_out(repo(), {"fetch", "-q"});
  RepositoryStatus status = read();
  EXPECT_EQ(status.ahead, 2);
  EXPECT_EQ(status.behind, 1);
  // A branch started from a local one gets no upstream by default, so there is nothing to count
  // against and ahead drops from 2 to 0 on the same commit.
  git_out(repo(), {"switch", "-q", "-c", "lonely"});
  EXPECT_EQ(read().ahead, 0);
}

// The upstream's branch deleted on the remote and pruned: Git gives no distance, so ahead
// is 0 though the branch has commits nobody published; the answer says the upstream is gone.
TEST_F(StatusRepo, AGoneUpstreamIsReportedBesideItsZeroCounts) {
  git_out(repo(), {"switch", "-q", "-c", "feature"});
  git_out(repo(), {"push", "-q", "-u", "origin", "feature"});
  // Committed after the push, so exactly one commit is missing from the upstream.
  commit_files(repo(), {{"f.txt", "f"}}, "feature");
  struct Case {
    std::string folder;
    std::vector<std::string> step;  // run in the folder before reading
    std::string expected;           // upstream, gone, ahead of read(), then the command's fields
  };
  // The steps build on one another and must keep this order. The first changes nothing and gives
  // the starting point. Deleting the branch on the remote is not noticed until the pruning fetch
  // removes the tracking branch; only then is the upstream gone. Unsetting it leaves no upstream,
  // which is not the same as a gone one.
  const Case cases[] = {
      {repo(), {"status"}, R"(origin/feature false 1 "ahead":1,"behind":0,)"},
      {dir / "remote.git", {"branch", "-D", "feature"}, R"(origin/feature false 1 "ahead":1,"behind":0,)"},
      {repo(), {"fetch", "-q", "--prune", "origin"}, R"(origin/feature true 0 "ahead":0,"behind":0,)"},
      {repo(), {"branch", "-q", "--unset-upstream"}, R"(- false 0 "ahead":0,"behind":0,)"},
  };
  for (const auto& c : cases) {
    git_out(c.folder, c.step);
    RepositoryStatus status = read();
    std::string got = status.upstream.value_or("-") + (status.upstream_gone ? " true " : " false ") +
                      std::to_string(status.ahead) + " ";
    auto answer = read_repository_status_text(repo(), {}, system_git());
    ASSERT_TRUE(answer) << answer.error();
    const Json json = Json::parse(answer.value());
    got += R"("ahead":)" + json["ahead"].dump() + R"(,"behind":)" + json["behind"].dump() + ",";
    EXPECT_EQ(got, c.expected) << c.step[0];
    // A branch without an upstream is expected as a JSON null, not as an empty string.
    EXPECT_EQ(json["upstream"], status.upstream ? Json(*status.upstream) : Json(nullptr)) << c.step[0];
    EXPECT_EQ(json["upstreamGone"], status.upstream_gone) << c.step[0];
  }
}

TEST_F(StatusRepo, DetachedHead) {
  git_out(repo(), {"checkout", "-q", "--detach"});
  EXPECT_EQ(read().branch, "HEAD separado");
}

TEST_F(StatusRepo, EveryKindOfChangeWithSpacesAndNonAsciiPaths) {
  commit_files(
      repo(),
      {{"old name.txt", "same content here\n"}, {"gone.txt", "g\n"}, {"edit.txt", "e\n"}, {"canción.txt", "la\n"}},
      "more");
  // git mv stages the rename, so the R stands in the first column, the one for the index.
  git_out(repo(), {"mv", "old name.txt", "new name.txt"});
  write_file(repo() + "/added.txt", "a\n");
  git_out(repo(), {"add", "added.txt"});
  // Removed after being staged, which gives both letters of "AD": added in the index, deleted in
  // the working folder. The next file is removed without staging, hence ".D".
  std::filesystem::remove(repo() + "/added.txt");
  std::filesystem::remove(repo() + "/gone.txt");
  write_file(repo() + "/edit.txt", "changed\n");
  write_file(repo() + "/canción.txt", "la la\n");
  write_file(repo() + "/nested/deeper/ñandú.txt", "n\n");
  // Porcelain v2 also puts a tab between the two paths of a rename. Here it belongs to the name,
  // which must come back whole and without quoting.
  write_file(repo() + "/tab\there.txt", "t\n");
  RepositoryStatus status = read();
  EXPECT_FALSE(status.clean);
  // Tracked changes come first, sorted by path, then the untracked files. The file in the new
  // folder is listed itself, not as "nested/".
  EXPECT_EQ(entries(status),
            "AD added added.txt\n"
            ".M modified canción.txt\n"
            ".M modified edit.txt\n"
            ".D deleted gone.txt\n"
            "R. renamed new name.txt <- old name.txt\n"
            "?? untracked nested/deeper/ñandú.txt\n"
            "?? untracked tab\there.txt\n");
}

TEST_F(StatusRepo, ConflictsOfEveryLetterPairDuringAStoppedMerge) {
  commit_files(repo(), {{"both.txt", "base\n"}, {"renamed.txt", "renamed content that is long enough\n"}}, "start");
  git_out(repo(), {"switch", "-q", "-c", "side"});
  commit_files(repo(), {{"both.txt", "side\n"}, {"added.txt", "side\n"}}, "side");
  git_out(repo(), {"mv", "renamed.txt", "side-name.txt"});
  git_out(repo(), {"commit", "-q", "-m", "side rename"});
  git_out(repo(), {"switch", "-q", "main"});
  commit_files(repo(), {{"both.txt", "main\n"}, {"added.txt", "main\n"}}, "main");
  git_out(repo(), {"mv", "renamed.txt", "main-name.txt"});
  // Both sides have now renamed the same file differently. The merge leaves the old name with only
  // its base version (DD), main's name with only ours (AU) and side's name with only theirs (UA).
  // Editing both.txt on both sides gives UU, and adding added.txt on both gives AA.
  git_out(repo(), {"commit", "-q", "-m", "main rename"});
  ASSERT_NE(git_status(repo(), {"merge", "side"}), 0);
  RepositoryStatus status = read();
  EXPECT_TRUE(status.merge_in_progress);
  EXPECT_FALSE(status.rebase_in_progress);
  // Looked up by path, so the order of the conflicts doesn't matter; a path that is not listed
  // yields an empty string and fails its check.
  std::map<std::string, std::string> kinds;
  for (const auto& e : status.files) kinds[e.path] = e.status + " " + e.kind;
  EXPECT_EQ(kinds["both.txt"], "UU conflict");
  EXPECT_EQ(kinds["added.txt"], "AA conflict");
  EXPECT_EQ(kinds["renamed.txt"], "DD conflict");
  EXPECT_EQ(kinds["main-name.txt"], "AU conflict");
  EXPECT_EQ(kinds["side-name.txt"], "UA conflict");
}

TEST_F(StatusRepo, StoppedRebaseIsSeenAlsoWithoutACurrentPatch) {
  commit_files(repo(), {{"f.txt", "one\n"}}, "one");
  commit_files(repo(), {{"g.txt", "two\n"}}, "two");
  // Stopped by a failing exec step: no conflict and no patch being applied.
  ASSERT_NE(git_status(repo(), {"rebase", "--exec", "false", "HEAD~1"}), 0);
  RepositoryStatus stopped = read();
  EXPECT_TRUE(stopped.rebase_in_progress);
  EXPECT_FALSE(stopped.merge_in_progress || stopped.cherry_pick_in_progress);
  // The stopped rebase has to end before the branch switch below, and the next read shows that the
  // flag goes away with it.
  git_out(repo(), {"rebase", "--abort"});
  EXPECT_FALSE(read().rebase_in_progress);

  // Starts at commit "one", before g.txt existed. Both branches then add that file with different
  // contents, so replaying this one onto main stops at an AA conflict.
  git_out(repo(), {"switch", "-q", "-c", "other", "HEAD~1"});
  commit_files(repo(), {{"g.txt", "other\n"}}, "other two");
  ASSERT_NE(git_status(repo(), {"rebase", "main"}), 0);
  RepositoryStatus conflicted = read();
  EXPECT_TRUE(conflicted.rebase_in_progress);
  EXPECT_EQ(entries(conflicted), "AA conflict g.txt\n");
}

TEST_F(StatusRepo, StoppedCherryPick) {
  commit_files(repo(), {{"f.txt", "one\n"}}, "one");
  // HEAD~1 is the commit before f.txt was added, so the picked commit adds the file too and
  // collides with main's: AA, not UU.
  git_out(repo(), {"switch", "-q", "-c", "pick", "HEAD~1"});
  commit_files(repo(), {{"f.txt", "other\n"}}, "other");
  // Taken while the pick branch is checked out; after the switch HEAD is main.
  std::string pick = head(repo());
  git_out(repo(), {"switch", "-q", "main"});
  ASSERT_NE(git_status(repo(), {"cherry-pick", pick}), 0);
  RepositoryStatus status = read();
  EXPECT_TRUE(status.cherry_pick_in_progress);
  EXPECT_FALSE(status.merge_in_progress || status.rebase_in_progress);
  EXPECT_EQ(entries(status), "AA conflict f.txt\n");
}

TEST_F(StatusRepo, DamagedRepositoryAnswersGitsOwnMessage) {
  // These 19 bytes are fewer than an index header and its checksum need, so git stops at the size
  // check, whose message is expected below.
  write_file(repo() + "/.git/index", "not an index at all");
  auto status = read_repository_status(repo(), system_git());
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "fatal: .git/index: index file smaller than expected");
  auto text = read_repository_status_text(repo(), {}, system_git());
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), status.error());
}

TEST_F(StatusRepo, ALargeStatusReadWhileGitWritesIsTheStatusOfItsWholeOutput) {
  // Many times a pipe's worth of lines, so that reads end inside lines and inside letters.
  std::vector<std::pair<std::string, std::string>> tracked;
  for (int i = 0; i < 1500; ++i)
    tracked.emplace_back("dir " + std::to_string(i % 7) + "/ñandú " + std::to_string(i), "x\n");
  commit_files(repo(), tracked, "many");
  // Every second file is changed, 750 in all, so the output mixes tracked and untracked lines.
  for (int i = 0; i < 1500; i += 2)
    write_file(repo() + "/dir " + std::to_string(i % 7) + "/ñandú " + std::to_string(i), "y\n");
  // The quotes and the accent in these names must survive both git's output and the JSON.
  for (int i = 0; i < 1500; ++i) write_file(repo() + "/nuevo/canción \"" + std::to_string(i) + "\".txt", "n\n");
  // Number 1 is odd and so was not rewritten above, which makes this a pure rename and one entry.
  git_out(repo(), {"mv", "dir 1/ñandú 1", "renombrado ñ"});

  auto output = run_git(system_git(), repo(), status_query());
  ASSERT_TRUE(output);
  // 65536 bytes is the usual capacity of a Linux pipe. An output above twice that can't arrive in
  // one piece, so the streamed read really is exercised.
  ASSERT_GT(output.value().size(), 2u * 65536u);
  RepositoryStatus whole;
  parse_status_output(output.value(), whole);
  RepositoryStatus streamed = read();
  // 1500 untracked files, 750 modified ones and the rename.
  ASSERT_EQ(streamed.files.size(), 1500u + 750u + 1u);
  EXPECT_EQ(entries(streamed), entries(whole));
  EXPECT_EQ(streamed.branch, whole.branch);
  auto text = read_repository_status_text(repo(), {}, system_git());
  ASSERT_TRUE(text);
  // With an empty callback nothing is sent ahead, and the answer carries the whole list.
  EXPECT_EQ(text.value(), to_json_text(streamed));

  // Sent in runs: each a list of whole entries, and the runs, then the answer's own files,
  // are the whole list; the rest of the answer is as it was.
  std::vector<std::string> runs;
  auto last = read_repository_status_text(
      repo(), [&](std::string entries) { runs.push_back(std::move(entries)); }, system_git());
  ASSERT_TRUE(last);
  ASSERT_GE(runs.size(), 3u);
  Json all = Json::array();
  for (const std::string& entries : runs) {
    // A run is sent only once it has reached this size; entries left over at the end stay in the
    // answer's own files.
    EXPECT_GE(entries.size(), kEntryRunBytes);
    Json run = Json::parse(entries);
    ASSERT_TRUE(run.is_array());
    for (Json& entry : run) all.push_back(std::move(entry));
  }
  Json answer = Json::parse(last.value());
  // Appended after the runs, since the comparison below depends on the order of the entries.
  for (Json& entry : answer["files"]) all.push_back(std::move(entry));
  answer["files"] = std::move(all);
  EXPECT_EQ(answer, Json::parse(text.value()));
}

}  // namespace
}  // namespace tw::git
