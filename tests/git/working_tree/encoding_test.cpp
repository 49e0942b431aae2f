// Files that are not UTF-8 reach the interface with U+FFFD in place of their bytes: hunk
// actions and conflict results built from that text are refused, whole-file actions and
// whole sides still work, and the file's bytes never change.
#include "core/text.h"
#include "working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

// Creates files with Latin-1 bytes, drives the application's commands through call, and compares
// the answers, the work tree and the index byte for byte. Hunk text takes the interface's route:
// git diff output is decoded lossily, split into hunks, and the resulting patch is handed back to
// a hunk command. ConflictEncodings swaps repo for a new repository on every conflict, so calls
// made afterwards address the latest one.
constexpr const char* kNotUtf8 = "error:Este archivo no está codificado en UTF-8; prepáralo o descártalo entero.";
constexpr const char* kConflictNotText =
    "error:Este archivo en conflicto no es texto UTF-8; Tarnwick no puede guardar un resultado editado. Elige una de "
    "las versiones completas.";

class Encodings : public WorkingTreeTest {
 protected:
  void SetUp() override {
    // The base fixture has to run first: repo, which the next line uses, belongs to it.
    WorkingTreeTest::SetUp();
    init_with_identity(repo);
  }
  // The hunk as the interface receives it: the diff decoded as UTF-8, invalid bytes replaced.
  Hunk received_hunk(std::vector<std::string> diff_args) {
    // Decoding comes before splitting, so a lone byte E9 is already EF BF BD in the hunk and its
    // line no longer matches the file.
    auto hunks = split_hunks(decode_utf8_lossy(git_out(repo, std::move(diff_args))));
    // A nonfatal check, because ASSERT macros cannot be used in a function that returns a value;
    // an empty Hunk is returned when there is none.
    EXPECT_EQ(hunks.size(), 1u);
    return hunks.empty() ? Hunk{} : hunks.front();
  }
  std::string hunk_call(const std::string& command, const std::string& path, const std::string& patch, bool reverse) {
    Json args = {{"repoPath", repo}, {"filePath", path}, {"oldPath", nullptr}, {"patch", patch}};
    // Only apply_file_hunk is sent a direction, so the reverse value in the discard rows of the
    // table below has no effect.
    if (command == "apply_file_hunk") args["reverse"] = reverse;
    return call(command, args);
  }
};

TEST_F(Encodings, HunkActionsOnALatin1FileAreRefusedAndTheBytesStay) {
  struct Case {
    const char* name;
    std::string committed, staged, work;
    const char* command;
    bool reverse;
    bool cached;
  };
  // An empty staged text means that nothing is added to the index. In the second row only a
  // context line is Latin-1: the added "dos" is plain ASCII, yet the patch is refused because its
  // context was altered too.
  const Case cases[] = {
      // "café" (Latin-1) replaced by "cafe": discarding would write U+FFFD back.
      {"discard a removed Latin-1 line", "uno\ncaf\xE9\ndos\n", "", "uno\ncafe\ndos\n", "discard_file_hunk", true,
       false},
      {"discard next to Latin-1 context", "caf\xE9\nuno\n", "", "caf\xE9\nuno\ndos\n", "discard_file_hunk", true,
       false},
      {"stage a Latin-1 line", "uno\n", "", "uno\nni\xF1o\n", "apply_file_hunk", false, false},
      {"unstage a Latin-1 line", "uno\n", "uno\nni\xF1o\n", "uno\nni\xF1o\n", "apply_file_hunk", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a file of its own, so the edits left behind by one case do not reach the next
    // diff.
    std::string path = std::string("latin ") + c.name + ".txt";
    commit_files(repo, {{path, c.committed}}, c.name);
    if (!c.staged.empty()) {
      write_file(repo + "/" + path, c.staged);
      git_out(repo, {"add", "--", path});
    }
    write_file(repo + "/" + path, c.work);
    std::vector<std::string> diff = {"diff"};
    // In the unstage case the work tree equals the index, so a plain diff would be empty and give
    // no hunk; the change shows only against HEAD.
    if (c.cached) diff.push_back("--cached");
    diff.insert(diff.end(), {"--", path});
    // Taken after the last write and before the command, so that any difference afterwards is the
    // command's doing.
    std::string state = whole_state(repo);
    std::string patch = received_hunk(diff).patch();
    EXPECT_EQ(hunk_call(c.command, path, patch, c.reverse), kNotUtf8);
    EXPECT_EQ(read_file(repo + "/" + path), c.work);
    EXPECT_EQ(whole_state(repo), state);
  }
}

// One file goes through three steps in order: staging puts both lines in the index, unstaging
// returns the index to the committed line, and discarding then returns the work tree to it. The
// bytes E9 and F1 must come through unchanged.
TEST_F(Encodings, WholeFileActionsOnALatin1FileStillWork) {
  commit_files(repo, {{"latin.txt", "caf\xE9\n"}}, "base");
  write_file(repo + "/latin.txt", "caf\xE9\nni\xF1o\n");
  Json file = {{"repoPath", repo}, {"filePath", "latin.txt"}, {"oldPath", nullptr}, {"markersConfirmed", false}};
  EXPECT_EQ(call("stage_file", file), "ok:null");
  EXPECT_EQ(index_of(repo, "latin.txt"), "caf\xE9\nni\xF1o\n");
  EXPECT_EQ(call("unstage_file", file), "ok:null");
  EXPECT_EQ(index_of(repo, "latin.txt"), "caf\xE9\n");
  file["kind"] = "modified";
  EXPECT_EQ(call("discard_file", file), "ok:null");
  EXPECT_EQ(read_file(repo + "/latin.txt"), "caf\xE9\n");
}

TEST_F(Encodings, APatchWithReplacementCharactersTheFileDoesNotHoldIsRefused) {
  // u.txt is pure ASCII, while r.txt really contains the three bytes of U+FFFD. The same character
  // is therefore foreign to one file and genuine in the other.
  commit_files(repo, {{"u.txt", "uno\ndos\n"}, {"r.txt", "uno \xEF\xBF\xBD\ndos\n"}}, "base");
  write_file(repo + "/u.txt", "uno\nDOS\n");
  write_file(repo + "/r.txt", "uno \xEF\xBF\xBD\nDOS\n");
  // Same patch but with a U+FFFD the file does not have.
  std::string patch = received_hunk({"diff", "--", "u.txt"}).patch();
  std::string forged = patch;
  // Swaps the four bytes of "+DOS" for a line with U+FFFD in the middle. Headers, line counts and
  // context stay valid, so the added character is the only difference from a good patch.
  forged.replace(forged.find("+DOS"), 4, "+D\xEF\xBF\xBDS");
  EXPECT_EQ(hunk_call("apply_file_hunk", "u.txt", forged, false), kNotUtf8);
  EXPECT_EQ(index_of(repo, "u.txt"), "uno\ndos\n");
  // A file that really holds U+FFFD stages line by line as before.
  EXPECT_EQ(hunk_call("apply_file_hunk", "r.txt", received_hunk({"diff", "--", "r.txt"}).patch(), false), "ok:null");
  EXPECT_EQ(index_of(repo, "r.txt"), "uno \xEF\xBF\xBD\nDOS\n");
}

class ConflictEncodings : public Encodings {
 protected:
  // A new repository where main and side change `path` differently; merging side stops on
  // the conflict.
  void conflict(const std::string& path, const std::string& base, const std::string& ours, const std::string& theirs) {
    // The counter goes up before use, giving repo-1, repo-2 and so on. A test can thus call
    // conflict() repeatedly with the same file name and the same branch names.
    repo = dir / ("repo-" + std::to_string(++repositories));
    init_with_identity(repo);
    commit_files(repo, {{path, base}}, "base");
    // The side branch leaves from the base commit, before main gets its own change. Both branches
    // then edit the same base text, which is what makes the merge conflict.
    git_out(repo, {"checkout", "-q", "-b", "side"});
    commit_files(repo, {{path, theirs}}, "side");
    git_out(repo, {"checkout", "-q", "main"});
    commit_files(repo, {{path, ours}}, "main");
    // A merge that succeeded would leave no conflict to examine, so a nonzero exit is a
    // precondition of the tests that follow.
    EXPECT_NE(git_status(repo, {"merge", "side"}), 0);
  }
  // Returns the parsed answer rather than the text that call gives, so tests can read single
  // fields; a failed command is recorded and yields an empty Json.
  Json versions(const std::string& path) {
    auto answer = app.call("get_conflict_versions", {{"repoPath", repo}, {"filePath", path}});
    EXPECT_TRUE(answer) << answer.error();
    return answer ? answer.value() : Json();
  }
  std::string write(const std::string& path, const std::string& content) {
    return call("write_conflict_result", {{"repoPath", repo}, {"filePath", path}, {"content", content}});
  }
  int repositories = 0;
};

TEST_F(ConflictEncodings, ALatin1ConflictIsNotTextAndItsResultIsNeverWritten) {
  conflict("l.txt", "caf\xE9\n", "caf\xE9 main\n", "caf\xE9 side\n");
  // Kept as the reference for the loop below: each refused write must leave exactly these bytes on
  // disk.
  std::string on_disk = read_file(repo + "/l.txt");
  Json got = versions("l.txt");
  EXPECT_EQ(got["isText"], false);
  EXPECT_EQ(got["result"], nullptr);
  // Whatever the dialog holds (empty, or the U+FFFD text of a side), nothing is written.
  for (const std::string& content :
       {std::string(), std::string("caf\xEF\xBF\xBD main\n"), std::string("caf\xC3\xA9\n")}) {
    // The last content, "caf" followed by C3 A9, is valid UTF-8 and is refused as well: the
    // decision depends on the conflicted file, not on the text offered.
    EXPECT_EQ(write("l.txt", content), kConflictNotText);
    EXPECT_EQ(read_file(repo + "/l.txt"), on_disk);
  }
  // A whole side is still taken as it is.
  EXPECT_EQ(call("resolve_conflict", {{"repoPath", repo}, {"filePath", "l.txt"}, {"side", "theirs"}}), "ok:null");
  EXPECT_EQ(read_file(repo + "/l.txt"), "caf\xE9 side\n");
}

TEST_F(ConflictEncodings, TextFlagFollowsEveryVersionAndTheWorkTreeFile) {
  struct Case {
    const char* name;
    std::string base, ours, theirs;
    // Three states: no value leaves the file as the merge wrote it, an empty string deletes it,
    // and other text replaces it.
    std::optional<std::string> work;
    bool is_text;
  };
  // One Latin-1 version among base, ours and theirs is enough to clear the flag, and so is a NUL
  // byte. The explicit length 3 keeps that NUL, since a string built from a plain literal would
  // end at "b". A deleted work tree file does not count against the three text versions.
  const Case cases[] = {
      {"plain text", "a\n", "b\n", "c\n", std::nullopt, true},
      {"accents in UTF-8", "á\n", "é\n", "í\n", std::nullopt, true},
      {"only theirs in Latin-1", "a\n", "b\n", "\xE9\n", std::nullopt, false},
      {"only the base in Latin-1", "\xE9\n", "b\n", "c\n", std::nullopt, false},
      {"NUL in ours", "a\n", std::string("b\0\n", 3), "c\n", std::nullopt, false},
      {"work tree rewritten in Latin-1", "a\n", "b\n", "c\n", std::string("\xE9\n"), false},
      {"work tree deleted", "a\n", "b\n", "c\n", std::string(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    conflict("f.txt", c.base, c.ours, c.theirs);
    if (c.work && c.work->empty())
      fs::remove(repo + "/f.txt");
    else if (c.work)
      write_file(repo + "/f.txt", *c.work);
    EXPECT_EQ(versions("f.txt")["isText"], c.is_text);
  }
}

// In f.txt both sides have content, so an empty result is refused and the file on disk stays. In
// e.txt our side is itself empty, so the same empty result is a legitimate choice and is written.
TEST_F(ConflictEncodings, AnEmptyResultIsOnlySavedWhenNothingIsLost) {
  conflict("f.txt", "base\n", "ours\n", "theirs\n");
  std::string on_disk = read_file(repo + "/f.txt");
  EXPECT_EQ(write("f.txt", ""),
            "error:El resultado está vacío y el archivo en conflicto no lo está; escribe el resultado o usa una de las "
            "versiones antes de guardar.");
  EXPECT_EQ(read_file(repo + "/f.txt"), on_disk);
  // A side that really is empty may be saved as the result.
  conflict("e.txt", "base\n", "", "theirs\n");
  EXPECT_EQ(write("e.txt", ""), "ok:null");
  EXPECT_EQ(read_file(repo + "/e.txt"), "");
}

}  // namespace
}  // namespace tw::git
