// The large reading answers are written straight from their records as text: it must be the
// very text of the values the records make. And the runs a read makes side by side must read
// what the same runs made one after the other read.
#include <gtest/gtest.h>

#include <limits>

#include "core/json_text.h"
#include "git/commit_detail.h"
#include "git/history.h"
#include "git/status.h"
#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;

// Texts that take every way through the string writer.
const std::vector<std::string> kTexts = {
    "",
    "src/plain/path.txt",
    "canción ñ € 😀.txt",
    "quote \" backslash \\ tab \t newline \n",
    "controls \x01\x1f and DEL \x7f",
    std::string("invalid \xff\xfe bytes and a cut sequence \xe2\x82"),
    std::string("a NUL \0 inside", 15),
};

// The index wraps around, so callers can add offsets freely: `text(8)` is `text(1)`.
const std::string& text(std::size_t i) { return kTexts[i % kTexts.size()]; }

TEST(AnswerText, StatusIsTheTextOfItsValue) {
  // The first case keeps its default values, the second fills the fields with difficult texts and
  // numbers, and the third has a single untracked file.
  std::vector<RepositoryStatus> cases(3);
  cases[1].name = text(2);
  cases[1].root = text(3);
  cases[1].branch = text(5);
  // The largest 32-bit value and a negative one check that numbers are written alike by both ways.
  cases[1].ahead = std::numeric_limits<std::int32_t>::max();
  cases[1].behind = -1;
  cases[1].clean = false;
  cases[1].merge_in_progress = cases[1].rebase_in_progress = cases[1].cherry_pick_in_progress = true;
  // There are seven texts, an odd number, so going round twice gives each one both without and
  // with an old path: `text(0)` has none at i = 0 and gets `text(1)` as its old path at i = 7.
  for (std::size_t i = 0; i < 2 * kTexts.size(); ++i) {
    std::optional<std::string> old_path;
    if (i % 2) old_path = text(i + 1);
    cases[1].files.push_back(StatusEntry{text(i), old_path, "R.", "R", ".", "renamed"});
  }
  cases[2].files.push_back(StatusEntry{"new.txt", std::nullopt, "??", "?", "?", "untracked"});
  // The left side writes the record straight to text; the right side builds the JSON value first.
  // Any difference in escaping, field order or null handling shows up here.
  for (const RepositoryStatus& status : cases) EXPECT_EQ(to_json_text(status), json_text(to_json(status)));
}

TEST(AnswerText, HistoryIsTheTextOfItsValue) {
  std::vector<HistoryEntry> entries;
  // The empty list has no entries to separate, so it is checked apart.
  EXPECT_EQ(to_json_text(entries), json_text(Json::array()));
  for (std::size_t i = 0; i < kTexts.size(); ++i) {
    HistoryEntry entry{text(i), text(i + 1), {}, text(i + 2), {}, text(i + 3), text(i + 4), text(i + 5), {}};
    // The lists get 0, 1 or 2 elements in turn, covering the empty list, one element and a
    // separator. At i = 5 the parents are `text(0)` and `text(1)`, the refs `text(5)` and
    // `text(6)`, and the files `text(3)` and `text(4)`.
    for (std::size_t n = 0; n < i % 3; ++n) {
      entry.parents.push_back(text(n));
      entry.refs.push_back(text(n + i));
      entry.changed_files.push_back(text(n + 2 * i));
    }
    entries.push_back(entry);
  }
  Json list = Json::array();
  for (const HistoryEntry& entry : entries) list.push_back(to_json(entry));
  EXPECT_EQ(to_json_text(entries), json_text(list));
}

TEST(AnswerText, CommitDetailIsTheTextOfItsValue) {
  // The first detail stays at its defaults, with no files.
  std::vector<CommitDetail> cases(2);
  cases[1] = CommitDetail{text(0), text(1), {"p1", "p2"}, text(2), text(3), text(4), text(5), text(6), {}};
  for (std::size_t i = 0; i < kTexts.size(); ++i) {
    std::optional<std::string> old_path;
    if (i % 2) old_path = text(i + 3);
    // Odd entries are renames with an old path, even ones changes without, so both a text and a
    // null are written for it.
    cases[1].files.push_back(ChangedFile{text(i), old_path, i % 2 ? "R" : "M"});
  }
  for (const CommitDetail& detail : cases) EXPECT_EQ(to_json_text(detail), json_text(to_json(detail)));
}

// Hands every run to the system's runner while being an injected one: a read asks it one run
// at a time, in the order the runs depend on each other.
class OneAtATime final : public GitRunner {
 public:
  platform::ChildOutcome run(const GitCall& call) override { return system_git().run(call); }
};

template <class T>
std::string outcome(const Result<T>& read) {
  // Success and failure both become one text, so a comparison also checks that two failing reads
  // give the same message.
  return read ? to_json_text(read.value()) : "error: " + read.error();
}

class SideBySide : public ::testing::Test {
 protected:
  // Builds four commits: the first, one on "side", one on main holding a rename and a new file,
  // and the merge of both. The tag gives the history a ref besides the branches.
  void SetUp() override {
    init_repo(repo);
    root_commit = commit_files(repo, {{"a.txt", "uno\n"}, {"canción.txt", "x\n"}}, "primero");
    git_out(repo, {"checkout", "-q", "-b", "side"});
    side = commit_files(repo, {{"side.txt", "s\n"}}, "lado");
    git_out(repo, {"checkout", "-q", "main"});
    // The move is staged here and goes into the next commit together with c.txt, which is what the
    // rename case below expects to read.
    git_out(repo, {"mv", "a.txt", "b.txt"});
    renamed = commit_files(repo, {{"c.txt", "c\n"}}, "renombrado");
    // Leaves a merge commit whose first parent is the rename on main and whose second is the
    // commit on "side".
    git_out(repo, {"merge", "-q", "--no-ff", "-m", "fusión", "side"});
    merge = head(repo);
    git_out(repo, {"tag", "v1"});
  }
  TempDir dir;
  std::string repo = dir / "repo";
  std::string root_commit, side, renamed, merge;
  OneAtATime one_at_a_time;
};

TEST_F(SideBySide, HistoryReadsWhatTheRunsOneAfterTheOtherRead) {
  const std::string empty = dir / "empty";
  init_repo(empty);
  const std::string unborn = dir / "unborn";  // HEAD on a branch without commits, others with
  init_repo(unborn);
  commit_files(unborn, {{"f.txt", "f\n"}}, "uno");
  git_out(unborn, {"checkout", "-q", "--orphan", "nueva"});
  const std::string plain = dir / "plain";  // no repository at all
  fs::create_directories(plain);
  // Equal answers alone could both be wrong, so the contents are checked too: four commits for the
  // full repository, and an empty list, not an error, for the other three folders.
  for (const std::string& root : {repo, empty, unborn, plain}) {
    auto side_by_side = read_history(root, system_git());
    EXPECT_EQ(outcome(side_by_side), outcome(read_history(root, one_at_a_time))) << root;
    if (root == repo) {
      EXPECT_EQ(side_by_side.value().size(), 4u);
    } else {
      EXPECT_EQ(outcome(side_by_side), "[]") << root;
    }
  }
}

TEST_F(SideBySide, CommitDetailReadsWhatTheRunsOneAfterTheOtherRead) {
  // Well formed as a hash, but no commit of this repository has it.
  const std::string unknown(40, 'a');
  // "-x" looks like an option and "" names nothing; for these two only the agreement of both ways
  // of reading is required.
  for (const std::string& hash : {root_commit, side, renamed, merge, unknown, std::string("-x"), std::string("")}) {
    auto side_by_side = read_commit_detail(repo, hash, system_git());
    EXPECT_EQ(outcome(side_by_side), outcome(read_commit_detail(repo, hash, one_at_a_time))) << hash;
    if (hash == merge) {
      ASSERT_TRUE(side_by_side.ok());
      ASSERT_EQ(side_by_side.value().files.size(), 1u);  // against the first parent
      EXPECT_EQ(side_by_side.value().files[0].path, "side.txt");
    }
    if (hash == renamed) {
      ASSERT_TRUE(side_by_side.ok());
      // a.txt was moved unchanged, so it must come back as one rename with its old path, not as a
      // deletion and an addition.
      EXPECT_EQ(json_text(to_json(side_by_side.value().files)),
                R"([{"path":"b.txt","oldPath":"a.txt","status":"R"},{"path":"c.txt","oldPath":null,"status":"A"}])");
    }
    if (hash == unknown) {
      EXPECT_FALSE(side_by_side.ok());
    }
  }
}

}  // namespace
}  // namespace tw::git
