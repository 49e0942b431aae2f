#include "git/commit_detail.h"

#include <gtest/gtest.h>

#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;

TEST(ParseCommitDetail, ShapeChecksAndBody) {
  const std::string show =
      "h1\x1fs1\x1fSubject \x1f"
      "Ana\x1f"
      "a@e\x1f"
      "2024-01-02T03:04:05Z\x1fp1 p2\x1f"
      "  indented\n\nbody with \x1f inside\n\n\n";
  auto detail = parse_commit_detail(show, "M\tf.txt\n");
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->subject, "Subject");
  EXPECT_EQ(detail->body, "  indented\n\nbody with \x1f inside");
  EXPECT_EQ(detail->parents, (std::vector<std::string>{"p1", "p2"}));
  EXPECT_EQ(detail->files.size(), 1u);
  EXPECT_EQ(parse_commit_parents("a\x1f"
                                 "b\x1f"
                                 "c"),
            std::vector<std::string>{});

  const std::string unusable[] = {
      "a\x1f"
      "b\x1f"
      "c\x1f"
      "d\x1f"
      "e",
      " \x1fs\x1f\x1f\x1f\x1f", "h\x1f \x1f\x1f\x1f\x1f"};
  for (const auto& text : unusable) EXPECT_FALSE(parse_commit_detail(text, "")) << text;
  auto six = parse_commit_detail(
      "h\x1fs\x1fsub\x1fn\x1f"
      "e\x1f"
      "d\n",
      "");
  ASSERT_TRUE(six);
  EXPECT_EQ(six->body, "");
}

class CommitDetailRepo : public ::testing::Test {
 protected:
  void SetUp() override {
    init_repo(repo);
    root = commit_files(repo, {{"a.txt", "alpha content that is long\n"}, {"dir/b.txt", "b\n"}}, "root");
    git_out(repo, {"mv", "a.txt", "renamed.txt"});
    write_file(repo + "/dir/b.txt", "b2\n");
    git_out(repo, {"add", "-A"});
    git_out(repo, {"commit", "-q", "-m", "rename\n\n  body line\n\nsecond paragraph\n\n\n"});
    second = head(repo);
    git_out(repo, {"switch", "-q", "-c", "side", root});
    commit_files(repo, {{"side.txt", "s\n"}}, "side");
    git_out(repo, {"switch", "-q", "main"});
    git_out(repo, {"merge", "-q", "--no-ff", "-m", "merge", "side"});
    merge = head(repo);
  }
  TempDir dir;
  std::string repo = dir / "repo";
  std::string root, second, merge;
};

TEST_F(CommitDetailRepo, RootCommitListsEveryFileAsAdded) {
  auto detail = read_commit_detail(repo, root, system_git());
  ASSERT_TRUE(detail) << detail.error();
  EXPECT_TRUE(detail.value().parents.empty());
  EXPECT_EQ(to_json(detail.value().files).dump(),
            R"([{"path":"a.txt","oldPath":null,"status":"A"},{"path":"dir/b.txt","oldPath":null,"status":"A"}])");
  EXPECT_EQ(detail.value().body, "");
}

TEST_F(CommitDetailRepo, AbbreviatedHashGivesTheFullRecord) {
  auto detail = read_commit_detail(repo, second.substr(0, 7), system_git());
  ASSERT_TRUE(detail) << detail.error();
  EXPECT_EQ(
      to_json(detail.value()).dump(),
      R"({"hash":")" + second + R"(","shortHash":")" + second.substr(0, 7) + R"(","parents":[")" + root +
          R"("],"subject":"rename","body":"  body line\n\nsecond paragraph","authorName":"Ana Tester",)"
          R"("authorEmail":"ana@example.com","authoredAt":"2024-05-06T07:08:09+02:00","files":[)"
          R"({"path":"dir/b.txt","oldPath":null,"status":"M"},{"path":"renamed.txt","oldPath":"a.txt","status":"R"}]})");
}

TEST_F(CommitDetailRepo, MergeListsChangesAgainstItsFirstParent) {
  auto detail = read_commit_detail(repo, merge, system_git());
  ASSERT_TRUE(detail) << detail.error();
  EXPECT_EQ(detail.value().parents.size(), 2u);
  EXPECT_EQ(detail.value().parents.front(), second);
  EXPECT_EQ(to_json(detail.value().files).dump(), R"([{"path":"side.txt","oldPath":null,"status":"A"}])");
}

TEST_F(CommitDetailRepo, BadHashesAreRefusedOrSaidMissing) {
  struct Case {
    std::string hash, error;
    std::string detail;  // Git's words, when Git answered
  };
  const Case cases[] = {
      {" " + root, "La referencia del commit no es válida."},
      {"abcdef", "La referencia del commit no es válida."},
      {"--all", "La referencia del commit no es válida."},
      {"0000000000000000000000000000000000000001",
       "El commit «0000000000000000000000000000000000000001» no existe en este repositorio.",
       "fatal: bad object 0000000000000000000000000000000000000001"},
  };
  for (const auto& c : cases) {
    auto detail = read_commit_detail(repo, c.hash, system_git());
    ASSERT_FALSE(detail) << c.hash;
    EXPECT_EQ(detail.error(), c.error);
    EXPECT_EQ(detail.err().detail, c.detail);
  }
}

}  // namespace
}  // namespace tw::git
