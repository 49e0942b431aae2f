/*
 * Checks three layers of the file preview: the Base64 encoder, the choice of type from a file
 * name, and read_file_preview, which returns a before and an after side for a commit, the staged
 * changes or the unstaged ones. The encoder's output is turned back into bytes by a small decoder
 * kept here, so the repository tests can compare contents. Those tests share a history of two
 * commits and tell a side's state by its status: ready, missing, too-large or unavailable. Refused
 * requests come back as an error instead of a result with sides.
 */
#include "git/file_preview.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/base64.h"
#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;

// Gathers six bits per character and emits a byte once eight are held. For "Zg==", Z is 25 and g
// is 32, giving 1632 in 12 bits; shifting right by 4 yields 102, the letter f, and the first "="
// ends the loop. Expects characters of the alphabet, with no line breaks.
std::string base64_decode(const std::string& text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    // Bits already emitted are never cleared; they move up and fall off the top, which is well
    // defined for an unsigned value.
    buffer = (buffer << 6) | static_cast<unsigned>(alphabet.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

// Every byte value plus CR, LF and NUL, to catch text-mode or NUL-terminated handling. The 259
// bytes are one more than a multiple of three, so the encoding also ends in padding.
std::string all_bytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes + std::string("\r\n\0", 3);
}

TEST(Base64, KnownVectorsAndRoundTrip) {
  // Covers input lengths leaving 0, 1 and 2 bytes after whole groups of three. The last vector has
  // bytes above 7F, which are negative where char is signed, and reaches the "/" digit.
  const std::pair<std::string, std::string> vectors[] = {{"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
                                                         {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
  for (const auto& [plain, encoded] : vectors) EXPECT_EQ(base64_encode(plain), encoded);
  std::string bytes = all_bytes();
  EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
}

TEST(PreviewType, ByExtensionOfTheFileName) {
  struct Case {
    std::string path, mime, kind;
  };
  // Letter case is ignored, the last extension counts, and a trailing slash does not hide the name
  // before it.
  const Case cases[] = {
      {"img/photo.PNG", "image/png", "image"},   {"a.jfif", "image/jpeg", "image"},
      {"drawing.svg", "image/svg+xml", "image"}, {"doc.v2.pdf", "application/pdf", "pdf"},
      {"x.opus", "audio/ogg", "audio"},          {"clip.MoV", "video/quicktime", "video"},
      {"..ico", "image/x-icon", "image"},        {"dir.png/", "image/png", "image"},
  };
  for (const auto& c : cases) {
    auto type = preview_type_for_path(c.path);
    ASSERT_TRUE(type) << c.path;
    EXPECT_EQ(type->mime_type, c.mime);
    EXPECT_EQ(type->kind, c.kind);
  }
  // A lone leading dot starts a hidden name, not an extension, so ".png" is refused although
  // "..ico" above is accepted. Only the last path component counts, which rules out "a.png/b".
  for (const char* refused : {"archive", ".png", "notes.", "image.tiff", "dir.png/..", "a.png/b"})
    EXPECT_FALSE(preview_type_for_path(refused)) << refused;
}

// The second commit rewrites pic.png and renames old.png to renamed.png; empty.png stays the same
// in both. Tests start with a clean index and working tree.
class PreviewRepo : public ::testing::Test {
 protected:
  void SetUp() override {
    init_repo(repo);
    first = commit_files(repo, {{"pic.png", all_bytes()}, {"old.png", "old bytes"}, {"empty.png", ""}}, "one");
    write_file(repo + "/pic.png", "second version");
    git_out(repo, {"mv", "old.png", "renamed.png"});
    git_out(repo, {"add", "-A"});
    git_out(repo, {"commit", "-q", "-m", "two"});
    second = head(repo);
  }
  // Returns the Result unopened, so a test can check either the sides or the error message.
  Result<FilePreview> preview(const std::string& path, std::optional<std::string> old_path, const std::string& source,
                              std::optional<std::string> commit = {}, std::optional<std::string> parent = {}) {
    return read_file_preview(repo, {repo, path, std::move(old_path), source, std::move(commit), std::move(parent)},
                             system_git());
  }
  TempDir dir;
  std::string repo = dir / "repo";
  std::string first, second;
};

TEST_F(PreviewRepo, CommitSidesAgainstTheParent) {
  // With no parent given, the before side comes from the commit's own parent, here the first
  // commit.
  auto result = preview("pic.png", std::nullopt, "commit", second);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value().before.status, "ready");
  EXPECT_EQ(base64_decode(*result.value().before.base64), all_bytes());
  EXPECT_EQ(result.value().before.size, all_bytes().size());
  EXPECT_EQ(to_json(result.value().after).dump(), R"({"status":"ready","size":14,"base64":"c2Vjb25kIHZlcnNpb24="})");
  // The first 44 characters end inside the key "before", enough to fix the type fields ahead of
  // the sides without spelling out the contents.
  EXPECT_EQ(to_json(result.value()).dump().substr(0, 44), R"({"mimeType":"image/png","kind":"image","befo)");

  // The parent has no renamed.png, so its side has to be looked up as old.png.
  auto renamed = preview("renamed.png", std::string("old.png"), "commit", second, first);
  ASSERT_TRUE(renamed);
  EXPECT_EQ(base64_decode(*renamed.value().before.base64), "old bytes");
  EXPECT_EQ(base64_decode(*renamed.value().after.base64), "old bytes");
}

TEST_F(PreviewRepo, RootCommitAndUnknownCommit) {
  auto root = preview("pic.png", std::nullopt, "commit", first);
  ASSERT_TRUE(root);
  EXPECT_EQ(to_json(root.value().before).dump(), R"({"status":"missing","size":null,"base64":null})");
  EXPECT_EQ(root.value().after.status, "ready");
  // A full-length hash that names no commit is a valid request with both sides missing; a
  // malformed reference is an error instead, as MessagesInTheirOrder shows.
  auto unknown = preview("pic.png", std::nullopt, "commit", "0000000000000000000000000000000000000001");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown.value().before.status, "missing");
  EXPECT_EQ(unknown.value().after.status, "missing");
}

TEST_F(PreviewRepo, StagedAndUnstagedSides) {
  write_file(repo + "/added.png", "new");
  git_out(repo, {"add", "added.png"});
  auto staged = preview("added.png", std::nullopt, "staged");
  ASSERT_TRUE(staged);
  EXPECT_EQ(staged.value().before.status, "missing");
  EXPECT_EQ(base64_decode(*staged.value().after.base64), "new");

  // Deleted on disk but not staged, so the index still supplies the before side.
  std::filesystem::remove(repo + "/pic.png");
  auto deleted = preview("pic.png", std::nullopt, "unstaged");
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted.value().before.status, "ready");
  EXPECT_EQ(deleted.value().after.status, "missing");

  write_file(repo + "/untracked.png", "u");
  auto untracked = preview("untracked.png", std::nullopt, "unstaged");
  ASSERT_TRUE(untracked);
  EXPECT_EQ(untracked.value().before.status, "missing");
  EXPECT_EQ(untracked.value().after.status, "ready");

  // The index knows only renamed.png, so the before side is found through the old path.
  std::filesystem::rename(repo + "/renamed.png", repo + "/moved.png");
  auto moved = preview("moved.png", std::string("renamed.png"), "unstaged");
  ASSERT_TRUE(moved);
  EXPECT_EQ(base64_decode(*moved.value().before.base64), "old bytes");

  // An empty file is ready with size 0 and an empty string, which keeps it apart from a missing
  // one, where both are null.
  auto empty = preview("empty.png", std::nullopt, "unstaged");
  ASSERT_TRUE(empty);
  EXPECT_EQ(to_json(empty.value().after).dump(), R"({"status":"ready","size":0,"base64":""})");
}

TEST_F(PreviewRepo, ThirtyTwoMebibyteLimitOnBothReaders) {
  const std::string exact(PREVIEW_SIZE_LIMIT, '\x7f');
  write_file(repo + "/exact.png", exact);
  write_file(repo + "/over.png", exact + "!");
  git_out(repo, {"add", "exact.png", "over.png"});
  auto exact_side = preview("exact.png", std::nullopt, "staged");
  ASSERT_TRUE(exact_side);
  EXPECT_EQ(exact_side.value().after.status, "ready");
  // 33554432 bytes make 11184811 groups of three, the last one padded, and each becomes four
  // characters: 44739244.
  EXPECT_EQ(exact_side.value().after.base64->size(), 44739244u);
  // The same oversized bytes are staged and on disk, so one unstaged request checks both the index
  // reader and the file reader. The size is still reported when the contents are withheld.
  auto over_side = preview("over.png", std::nullopt, "unstaged");
  ASSERT_TRUE(over_side);
  EXPECT_EQ(to_json(over_side.value().before).dump(), R"({"status":"too-large","size":33554433,"base64":null})");
  EXPECT_EQ(to_json(over_side.value().after).dump(), R"({"status":"too-large","size":33554433,"base64":null})");
  // The staged request above read this file from the index; this one reads it from disk, where
  // exactly the limit must pass too.
  auto exact_tree = preview("exact.png", std::nullopt, "unstaged");
  ASSERT_TRUE(exact_tree);
  EXPECT_EQ(exact_tree.value().after.status, "ready");
  EXPECT_EQ(exact_tree.value().after.size, PREVIEW_SIZE_LIMIT);
}

TEST_F(PreviewRepo, UnavailableVersions) {
  std::filesystem::create_directories(repo + "/folder.png");
  // Git does not record empty folders, so folder.png needs a file inside to appear in the commit.
  write_file(repo + "/folder.png/inner.txt", "x");
  git_out(repo, {"add", "-A"});
  git_out(repo, {"commit", "-q", "-m", "folder"});
  // In a commit the path names a tree object, which has a size though it is no file; the folder on
  // disk, below, reports none.
  auto folder = preview("folder.png", std::nullopt, "commit", head(repo));
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder.value().after.status, "unavailable");
  EXPECT_TRUE(folder.value().after.size.has_value());
  auto worktree_folder = preview("folder.png", std::nullopt, "unstaged");
  ASSERT_TRUE(worktree_folder);
  EXPECT_EQ(to_json(worktree_folder.value().after).dump(), R"({"status":"unavailable","size":null,"base64":null})");

  write_file(dir / "outside.png", "o");
  // The link itself is there, so the side is unavailable and not missing, although its target is a
  // readable file outside the repository.
  ASSERT_EQ(::symlink((dir / "outside.png").c_str(), (repo + "/link.png").c_str()), 0);
  auto link = preview("link.png", std::nullopt, "unstaged");
  ASSERT_TRUE(link);
  EXPECT_EQ(link.value().after.status, "unavailable");
}

TEST_F(PreviewRepo, MessagesInTheirOrder) {
  struct Case {
    std::string path, source;
    std::optional<std::string> commit, parent;
    std::string error;
  };
  // The first two rows also carry a bad source, which proves that the path is checked first, then
  // the format, then the source. "Staged" shows that source names are case-sensitive. An
  // abbreviated hash and an expression such as HEAD~1 are refused even though Git itself could
  // resolve such forms; the last row needs a valid commit so that the parent is what fails.
  const Case cases[] = {
      {"../x.png", "nope", std::nullopt, std::nullopt, "La ruta del archivo debe ser relativa al repositorio."},
      {"image.tiff", "nope", std::nullopt, std::nullopt, "Este formato no tiene vista previa integrada."},
      {"pic.png", "Staged", std::nullopt, std::nullopt, "La versión de vista previa no es válida."},
      {"pic.png", "commit", std::nullopt, std::nullopt, "Selecciona un commit para visualizar el archivo."},
      {"pic.png", "commit", "abcdef", std::nullopt, "La referencia del commit no es válida."},
      {"pic.png", "commit", second, "HEAD~1", "La referencia del commit no es válida."},
  };
  for (const auto& c : cases) {
    auto result = preview(c.path, std::nullopt, c.source, c.commit, c.parent);
    ASSERT_FALSE(result) << c.path << " " << c.source;
    EXPECT_EQ(result.error(), c.error);
  }
}

}  // namespace
}  // namespace tw::git
