/*
 * Checks the history parser on hand-written text, and the history and head readers on real
 * repositories. The parser tests feed strings in which \x1f parts the fields and \x1e the records,
 * so they need no Git. The reader tests build commits with the fixtures' Git commands in a
 * temporary directory, call the readers through system_git(), and compare the entries with what
 * was committed. Each test makes its own data, so the tests can run in any order.
 */
#include "git/history.h"

#include <gtest/gtest.h>

#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;

// The record carries noise the parser must drop: a leading newline, spaces around the author, and
// CRLF line ends. A rename line gives both its names, and b.txt, named three times, is listed
// once. The comma in the subject stays, while the references are split at theirs.
TEST(ParseHistoryRecord, FieldsRefsAndFileList) {
  // The literal is broken after each \x1f because a hex escape takes every hex digit that follows
  // it: "\x1fabc123d" would be read as one oversized escape.
  const std::string record =
      "\nabc123def\x1f"
      "abc123d\x1f"
      "p1 p2\x1f"
      " Ana \x1f"
      "ana@example.com\x1f"
      "2024-05-06T07:08:09+02:00\x1f"
      "Fix, then tidy\x1f"
      "HEAD -> main, tag: v1, origin/main\r\n\r\n"
      "R100\ta.txt\tb.txt\nR100\tb.txt\tc.txt\nM\tb.txt\r\n";
  auto entry = parse_history_record(record);
  ASSERT_TRUE(entry);
  // Comparing the dumped text also pins the key names and their order.
  EXPECT_EQ(to_json(*entry).dump(),
            R"({"hash":"abc123def","shortHash":"abc123d","parents":["p1","p2"],"subject":"Fix, then tidy",)"
            R"("refs":["HEAD -> main","tag: v1","origin/main"],"authorName":"Ana","authorEmail":"ana@example.com",)"
            R"("authoredAt":"2024-05-06T07:08:09+02:00","changedFiles":["a.txt","b.txt","c.txt"]})");
}

TEST(ParseHistoryRecord, UnusableRecordsAreDropped) {
  // A record needs a hash and a short hash. Here one or both are missing, empty, or blank once
  // trimmed.
  const std::string unusable[] = {"", "\r\n", "onlyhash",
                                  "\x1f"
                                  "short",
                                  " \x1f \x1f"};
  for (const auto& record : unusable) EXPECT_FALSE(parse_history_record(record)) << record;
  // Two fields are enough; the missing ones read as empty rather than making the record unusable.
  auto minimal = parse_history_record("h\x1fs");
  ASSERT_TRUE(minimal);
  EXPECT_TRUE(minimal->parents.empty() && minimal->refs.empty() && minimal->subject.empty());
  // The references are the eighth field and the last, so the eighth separator no longer splits: it
  // stays inside the reference's text.
  auto extra = parse_history_record("h\x1fs\x1f\x1f\x1f\x1f\x1f\x1fref\x1fmore");
  ASSERT_TRUE(extra);
  EXPECT_EQ(extra->refs, std::vector<std::string>{"ref\x1fmore"});
  // Split at \x1e this gives "junk", a record, an empty piece and a second record; only the two
  // with both hashes are kept.
  EXPECT_EQ(parse_history("junk\x1eh\x1fs\n\x1e\x1e"
                          "h2\x1fs2")
                .size(),
            2u);
}

// A linear history of `count` commits on main, each touching one file, through fast-import.
void import_linear_history(const std::string& dir, int count) {
  std::string stream;
  for (int i = 1; i <= count; ++i) {
    std::string message = "commit " + std::to_string(i);
    std::string content = std::to_string(i) + "\n";
    // Each commit is one second newer than the one before, so date order and parent order agree.
    // The data counts must be the exact byte lengths, since fast-import reads that many bytes and
    // then expects the next command.
    stream += "commit refs/heads/main\nmark :" + std::to_string(i) + "\ncommitter Ana <ana@example.com> " +
              std::to_string(1700000000 + i) + " +0000\ndata " + std::to_string(message.size()) + "\n" + message + "\n";
    // The first commit gets no "from" line and so becomes the root.
    if (i > 1) stream += "from :" + std::to_string(i - 1) + "\n";
    stream += "M 100644 inline file" + std::to_string(i % 7) + ".txt\ndata " + std::to_string(content.size()) + "\n" +
              content + "\n";
  }
  // fast-import moves the branch but leaves the index and the working tree alone, so a caller that
  // wants the files must check main out afterwards.
  git_out(dir, {"fast-import", "--quiet"}, stream);
}

// A branch without commits is a successful reading with nothing in it, not an error; the head is
// an empty optional.
TEST(ReadHistory, RepositoryWithoutCommitsIsEmptyAndHasNoHead) {
  TempDir dir;
  init_repo(dir.path());
  auto history = read_history(dir.path(), system_git());
  ASSERT_TRUE(history);
  EXPECT_TRUE(history.value().empty());
  auto current = read_current_head(dir.path(), system_git());
  ASSERT_TRUE(current);
  EXPECT_FALSE(current.value());
}

// 620 commits are more than the 500 that are listed, so the list runs from commit 620 down to 620
// - 500 + 1 = 121.
TEST(ReadHistory, NewestFiveHundredInTopologicalOrder) {
  TempDir dir;
  init_repo(dir.path());
  import_linear_history(dir.path(), 620);
  git_out(dir.path(), {"checkout", "-q", "main"});
  auto history = read_history(dir.path(), system_git());
  ASSERT_TRUE(history);
  ASSERT_EQ(history.value().size(), 500u);
  EXPECT_EQ(history.value().front().subject, "commit 620");
  EXPECT_EQ(history.value().back().subject, "commit 121");
  EXPECT_EQ(history.value().front().hash, head(dir.path()));
  EXPECT_EQ(history.value().front().refs, std::vector<std::string>{"HEAD -> main"});
  // The last entry is left out because its parent, commit 120, is beyond the limit and has no
  // entry to compare with.
  for (std::size_t i = 0; i + 1 < history.value().size(); ++i)
    EXPECT_EQ(history.value()[i].parents, std::vector<std::string>{history.value()[i + 1].hash});
}

TEST(ReadHistory, MergesRootsRenamesAndDecorations) {
  TempDir dir;
  init_repo(dir / "origin");
  std::string root =
      commit_files(dir / "origin", {{"a.txt", "alpha content\n"}, {"b.txt", "bravo content\n"}}, "root, first");
  git_out(dir.path(), {"clone", "-q", dir / "origin", "repo"});
  const std::string repo = dir / "repo";
  // b.txt has to move away first, or the second move would find its target taken. The commit then
  // holds two chained renames, b to c and a to b.
  git_out(repo, {"mv", "b.txt", "c.txt"});
  git_out(repo, {"mv", "a.txt", "b.txt"});
  git_out(repo, {"commit", "-q", "-m", "shuffle"});
  git_out(repo, {"switch", "-q", "-c", "side", root});
  commit_files(repo, {{"canción.txt", "la\n"}}, "song");
  git_out(repo, {"switch", "-q", "main"});
  git_out(repo, {"merge", "-q", "--no-ff", "-m", "merge side", "side"});
  git_out(repo, {"tag", "v1"});

  auto history = read_history(repo, system_git());
  ASSERT_TRUE(history);
  // Looked up by subject because "shuffle" and "song" are on parallel lines and their order in the
  // list is not what is tested.
  std::map<std::string, HistoryEntry> by_subject;
  for (const auto& e : history.value()) by_subject[e.subject] = e;
  ASSERT_EQ(history.value().size(), 4u);
  const HistoryEntry& merge = history.value().front();
  EXPECT_EQ(merge.subject, "merge side");
  EXPECT_EQ(merge.parents.size(), 2u);
  // git log shows no file changes for a merge by default, so its list is empty although the side
  // branch brought a file.
  EXPECT_TRUE(merge.changed_files.empty());
  EXPECT_EQ(merge.refs, (std::vector<std::string>{"HEAD -> main", "tag: v1"}));
  EXPECT_EQ(by_subject["shuffle"].changed_files, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(by_subject["song"].changed_files, std::vector<std::string>{"canción.txt"});
  EXPECT_EQ(by_subject["song"].refs, std::vector<std::string>{"side"});
  const HistoryEntry& first = by_subject["root, first"];
  EXPECT_TRUE(first.parents.empty());
  EXPECT_EQ(first.changed_files, (std::vector<std::string>{"a.txt", "b.txt"}));
  // The clone's remote references stayed on the root commit while the local main moved on.
  EXPECT_EQ(first.refs, (std::vector<std::string>{"origin/main", "origin/HEAD"}));
  EXPECT_EQ(first.authored_at, "2024-05-06T07:08:09+02:00");
  EXPECT_EQ(first.author_name, "Ana Tester");
}

TEST(ReadCurrentHead, DetachedHeadAndUnbornBranch) {
  TempDir dir;
  init_repo(dir.path());
  std::string first = commit_files(dir.path(), {{"a", "1"}}, "one");
  commit_files(dir.path(), {{"a", "2"}}, "two");
  git_out(dir.path(), {"checkout", "-q", first});
  EXPECT_EQ(read_current_head(dir.path(), system_git()).value(), first);
  auto history = read_history(dir.path(), system_git());
  ASSERT_TRUE(history);
  // A detached HEAD decorates its commit as plain "HEAD", with no arrow to a branch. The newer
  // commit is still entry 0 because main points at it, so the list does not start at HEAD alone.
  EXPECT_EQ(history.value()[1].refs, std::vector<std::string>{"HEAD"});
  // HEAD now names a branch that does not exist. The history reads as empty even though main still
  // has two commits.
  git_out(dir.path(), {"symbolic-ref", "HEAD", "refs/heads/unborn"});
  EXPECT_FALSE(read_current_head(dir.path(), system_git()).value());
  EXPECT_TRUE(read_history(dir.path(), system_git()).value().empty());
}

}  // namespace
}  // namespace tw::git
