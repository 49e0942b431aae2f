// Conflict markers left in a conflicted file: the rule that finds them, and staging, which marks
// the file resolved, refusing to do so without the user's word while they are there.
#include "git/working_tree/conflict_markers.h"

#include "working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

// Tests the marker rule twice, first on plain strings and then through the staging commands.
// find_conflict_markers turns a text into blocks of line numbers, and describe_marker_blocks and
// left_markers_sentence turn those into the sentence that a refused staging shows. The LeftMarkers
// tests start from a real stopped merge and check the answer together with Git's index, since
// staging a conflicted file is what marks it resolved. Their helpers put the error's kind before
// its message, so a refusal over markers can be told from other errors.
struct RuleCase {
  const char* name;
  std::string text;
  // Lines count from 1 and both ends belong to the block; an empty end means that the block never
  // closes.
  std::vector<MarkerBlock> blocks;
};

TEST(ConflictMarkerRule, FindsTheBlocksGitWrites) {
  const RuleCase cases[] = {
      {"a merge block", "a\n<<<<<<< HEAD\nours\n=======\ntheirs\n>>>>>>> topic\nb\n", {{2, 6}}},
      {"a diff3 block and a second block",
       "<<<<<<< HEAD\nx\n||||||| base\ny\n=======\nz\n>>>>>>> topic\nok\n<<<<<<< HEAD\n=======\n>>>>>>> topic\n",
       {{1, 7}, {9, 11}}},
      {"CRLF line ends", "<<<<<<< HEAD\r\nx\r\n=======\r\ny\r\n>>>>>>> b\r\n", {{1, 5}}},
      {"markers without labels", "<<<<<<<\n=======\n>>>>>>>", {{1, 3}}},
      {"a larger conflict-marker-size", "<<<<<<<<<< HEAD\nx\n==========\ny\n>>>>>>>>>> b\n", {{1, 5}}},
      {"a block that never closes", "one\n<<<<<<< HEAD\nx\n=======\ny\n", {{2, std::nullopt}}},
      {"a closing marker left alone", "x\n=======\ny\n>>>>>>> topic\n", {{4, 4}}},
      {"a base marker left alone", "x\n||||||| base\ny\n", {{2, 2}}},
      {"a resolved file", "ours\ntheirs\n", {}},
      {"a heading underlined with seven =", "Title\n=======\n\ntext\n", {}},
      {"runs inside a line or too short", "x <<<<<<< y\n<<<<<< six\n<<<<<<<x\n>>>>>>>>> nine\n=======x\n", {}},
      {"a longer run that is not a block", "<<<<<<<<<<<< arrows\nplain\n", {}},
      {"an empty file", "", {}},
  };
  for (const RuleCase& c : cases) EXPECT_EQ(find_conflict_markers(c.text), c.blocks) << c.name;
}

TEST(ConflictMarkerRule, DescribesWhereTheBlocksAre) {
  std::vector<MarkerBlock> seven;
  // Makes blocks 1-5, 11-15 and so on up to 61-65. The description lists the first five and counts
  // the rest, 7 - 5 = 2.
  for (std::size_t index = 0; index < 7; ++index) seven.push_back({index * 10 + 1, index * 10 + 5});
  // A block of one line is written in the singular, and one without an end as "desde la línea".
  const std::pair<std::vector<MarkerBlock>, std::string> cases[] = {
      {{{3, 9}}, "líneas 3-9"},
      {{{4, 4}}, "línea 4"},
      {{{1, 5}, {8, std::nullopt}}, "líneas 1-5 y desde la línea 8"},
      {seven, "líneas 1-5, líneas 11-15, líneas 21-25, líneas 31-35, líneas 41-45 y 2 bloques más"},
  };
  for (const auto& [blocks, text] : cases) EXPECT_EQ(describe_marker_blocks(blocks), text);
  EXPECT_EQ(left_markers_sentence("a b.txt", {{2, 6}}),
            "«a b.txt» todavía contiene un bloque de marcadores de conflicto (líneas 2-6).");
  // Two blocks change the sentence to a count and a plural; a single block is written as "un
  // bloque".
  EXPECT_EQ(left_markers_sentence("x", {{1, 5}, {8, 8}}),
            "«x» todavía contiene 2 bloques de marcadores de conflicto (líneas 1-5 y línea 8).");
}

// main and side both change f.txt and dir/g.txt; merging side stops with both conflicted and
// Git's markers in the work tree.
class LeftMarkers : public WorkingTreeTest {
 protected:
  void SetUp() override {
    WorkingTreeTest::SetUp();
    init_with_identity(repo);
    // Neither branch touches dir/plain.txt, so it is the file without a conflict in a folder that
    // also holds a conflicted one.
    commit_files(repo, {{"f.txt", "base\n"}, {"dir/g.txt", "g\n"}, {"dir/plain.txt", "p\n"}}, "base");
    git_out(repo, {"checkout", "-q", "-b", "side"});
    commit_files(repo, {{"f.txt", "theirs\n"}, {"dir/g.txt", "g theirs\n"}}, "side");
    git_out(repo, {"checkout", "-q", "main"});
    commit_files(repo, {{"f.txt", "ours\n"}, {"dir/g.txt", "g ours\n"}}, "main");
    // A nonzero status is the wanted outcome: the merge has to stop for the files to be
    // conflicted.
    EXPECT_NE(git_status(repo, {"merge", "side"}), 0);
  }
  // "ok" or "<kind>:<message>".
  std::string stage(const std::string& path, bool confirmed) {
    auto answer = app.call(
        "stage_file", {{"repoPath", repo}, {"filePath", path}, {"oldPath", nullptr}, {"markersConfirmed", confirmed}});
    return answer ? "ok" : std::string(kind_name(answer.error_kind())) + ":" + answer.error();
  }
  // Sends no confirmation, so a folder with markers in a conflicted file is refused.
  std::string stage_folder(const std::string& folder) {
    auto answer =
        app.call("change_repository_folder", {{"repoPath", repo}, {"folderPath", folder}, {"action", "stage"}});
    return answer ? "ok" : std::string(kind_name(answer.error_kind())) + ":" + answer.error();
  }
  // ls-files -u lists only unmerged index entries, so empty output means that Git holds the path
  // as resolved, whatever the file contains.
  bool conflicted(const std::string& path) { return !git_out(repo, {"ls-files", "-u", "--", path}).empty(); }
};

TEST_F(LeftMarkers, StagingAConflictedFileWithMarkersNeedsTheUsersWord) {
  struct Case {
    const char* name;
    // Empty keeps the file as Git wrote it, with its own markers.
    std::string content;
    bool confirmed;
    std::string answer;
  };
  const std::string refusal = "conflict-markers:«f.txt» todavía contiene ";
  const Case cases[] = {
      {"Git's own markers", "", false, refusal + "un bloque de marcadores de conflicto (líneas 1-5)."},
      {"diff3 markers with CRLF line ends",
       "a\r\n<<<<<<< HEAD\r\nx\r\n||||||| base\r\ny\r\n=======\r\nz\r\n>>>>>>> s\r\n", false,
       refusal + "un bloque de marcadores de conflicto (líneas 2-8)."},
      {"a closing marker left behind", "ours\ntheirs\n>>>>>>> side\n", false,
       refusal + "un bloque de marcadores de conflicto (línea 3)."},
      {"not UTF-8 text", "caf\xe9\n<<<<<<< HEAD\n=======\n>>>>>>> side\n", false,
       refusal + "un bloque de marcadores de conflicto (líneas 2-4)."},
      {"Git's own markers, confirmed", "", true, "ok"},
      {"a resolved text", "ours\ntheirs\n", false, "ok"},
      {"a heading underlined with seven =", "Title\n=======\n", false, "ok"},
      {"bytes with NUL", std::string("<<<<<<< HEAD\n\0\n=======\n>>>>>>> side\n", 36), false, "ok"},
  };
  const std::string git_markers = read_file(repo + "/f.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the conflict back even after a case that resolved it: with -m, Git recreates the
    // unmerged entries and the markers. Without this, cases after the first "ok" would stage a
    // plain file.
    git_out(repo, {"checkout", "-q", "-m", "--", "f.txt"});
    ASSERT_TRUE(conflicted("f.txt"));
    if (!c.content.empty()) write_file(repo + "/f.txt", c.content);
    // Read back from disk so that cases using Git's own markers have a text to compare too.
    const std::string written = read_file(repo + "/f.txt");
    EXPECT_EQ(stage("f.txt", c.confirmed), c.answer);
    // The conflict must remain exactly when staging was refused.
    EXPECT_EQ(conflicted("f.txt"), c.answer != "ok");
    if (c.answer == "ok") {
      EXPECT_EQ(index_of(repo, "f.txt"), written);
    }
    // Neither a refusal nor a staging may change the user's file.
    EXPECT_EQ(read_file(repo + "/f.txt"), written);
  }
  // Confirms the text behind "líneas 1-5": three marker lines with one line of content on each
  // side.
  EXPECT_EQ(git_markers, "<<<<<<< HEAD\nours\n=======\ntheirs\n>>>>>>> side\n");
}

// A caller that sends only the table's keys (repoPath, filePath, oldPath) stages a plain file;
// the confirmation left out, or null, is no confirmation.
TEST_F(LeftMarkers, TheConfirmationIsOptionalAndItsAbsenceConfirmsNothing) {
  write_file(repo + "/dir/plain.txt", "p2\n");
  struct Case {
    const char* name;
    const char* path;
    std::optional<Json> confirmed;  // none: the key is left out
    std::string answer;
  };
  // The confirmed case comes last because it resolves f.txt; the refusals before it leave the
  // conflict in place for the next one.
  const Case cases[] = {
      {"a plain file, the table's keys only", "dir/plain.txt", std::nullopt, "ok"},
      {"markers, the key left out", "f.txt", std::nullopt,
       "conflict-markers:«f.txt» todavía contiene un bloque de marcadores de conflicto (líneas 1-5)."},
      {"markers, the key null", "f.txt", Json(nullptr),
       "conflict-markers:«f.txt» todavía contiene un bloque de marcadores de conflicto (líneas 1-5)."},
      {"markers, confirmed", "f.txt", Json(true), "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json args = {{"repoPath", repo}, {"filePath", c.path}, {"oldPath", nullptr}};
    // A key left out and a key holding null are different requests: Json(nullptr) is a value here,
    // so it is sent.
    if (c.confirmed) args["markersConfirmed"] = *c.confirmed;
    auto answer = app.call("stage_file", args);
    EXPECT_EQ(answer ? "ok" : std::string(kind_name(answer.error_kind())) + ":" + answer.error(), c.answer);
  }
  EXPECT_EQ(index_of(repo, "dir/plain.txt"), "p2\n");
  EXPECT_FALSE(conflicted("f.txt"));
}

TEST_F(LeftMarkers, FilesWithoutAConflictStageWhateverTheyHold) {
  write_file(repo + "/dir/plain.txt", "<<<<<<< HEAD\nx\n=======\ny\n>>>>>>> side\n");
  // The check depends on the conflict, not on the content: this file is full of markers but not
  // unmerged, so no confirmation is needed.
  EXPECT_EQ(stage("dir/plain.txt", false), "ok");
  EXPECT_EQ(index_of(repo, "dir/plain.txt"), "<<<<<<< HEAD\nx\n=======\ny\n>>>>>>> side\n");
  // A conflicted file that is gone (its deletion is the resolution) has nothing to check.
  fs::remove(repo + "/f.txt");
  EXPECT_EQ(stage("f.txt", false), "ok");
  EXPECT_FALSE(conflicted("f.txt"));
}

TEST_F(LeftMarkers, StagingAFolderNeverResolvesAFileWithMarkers) {
  write_file(repo + "/dir/plain.txt", "p2\n");
  EXPECT_EQ(stage_folder("dir"),
            "conflict-markers:«dir/g.txt» todavía contiene un bloque de marcadores de conflicto (líneas 1-5).");
  EXPECT_TRUE(conflicted("dir/g.txt"));
  // dir/plain.txt was changed but is not listed: one file with markers stops the whole folder, and
  // nothing is staged in part.
  EXPECT_EQ(staged(repo), "U\tdir/g.txt\nU\tf.txt\n");
  write_file(repo + "/dir/g.txt", "g ours\ng theirs\n");
  EXPECT_EQ(stage_folder("dir"), "ok");
  EXPECT_FALSE(conflicted("dir/g.txt"));
  // f.txt lies outside the folder, so its conflict has to survive.
  EXPECT_TRUE(conflicted("f.txt"));
}

}  // namespace
}  // namespace tw::git
