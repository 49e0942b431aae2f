/*
 * Runs compare_branches and compare_commits against repositories made with Git in a temporary
 * folder. The fixture builds one history that forks at a shared commit, three commits on one side
 * and two on the other, and the tests ask for comparisons of its branches, hashes and unusable
 * names. A successful result is checked through its counts, file list, diff and JSON, a refused
 * one through the exact sentence of its error. The expected counts depend on the shape SetUp gives
 * the history, so a commit added there changes most tests.
 */
#include "git/comparison.h"

#include <gtest/gtest.h>

#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;

class ComparisonRepo : public ::testing::Test {
 protected:
  void SetUp() override {
    init_repo(dir / "origin");
    base = commit_files(dir / "origin", {{"shared.txt", "shared\n"}}, "base");
    git_out(dir.path(), {"clone", "-q", dir / "origin", "repo"});
    git_out(repo, {"switch", "-q", "-c", "left"});
    // Each commit adds a file of its own, left1.txt to left3.txt, so left ends three commits ahead
    // of base and the comparison lists three separate paths.
    for (int i = 1; i <= 3; ++i) commit_files(repo, {{"left" + std::to_string(i) + ".txt", "l\n"}}, "left");
    // Starts at base and not at left, which makes the histories fork: 3 commits only on left, 2
    // only on right.
    git_out(repo, {"switch", "-q", "-c", "right", base});
    // The accented name shows whether paths come back as written; Git's default quoting would
    // print octal escapes instead.
    commit_files(repo, {{"canción.txt", "r\n"}}, "right 1");
    commit_files(repo, {{"shared.txt", "changed\n"}}, "right 2");
    git_out(repo, {"branch", "team/feature", "left"});
    git_out(repo, {"branch", "same", "right"});
    // Must stay after the creation of team/feature: Git resolves a short name as a tag before a
    // branch, so with the tag present "left" would give the base commit and team/feature would
    // hold no commits of its own.
    git_out(repo, {"tag", "left", base});  // a tag that shares the branch's name
  }
  // Declared before repo, whose initializer uses it; members are initialized in declaration order.
  TempDir dir;
  std::string repo = dir / "repo";
  std::string base;
};

// The tag "left" points at the base commit: only full reference names give the branch.
TEST_F(ComparisonRepo, CountsFilesAndDiffBetweenTwoLocalBranches) {
  auto comparison = compare_branches(repo, "left", "right", system_git());
  ASSERT_TRUE(comparison) << comparison.error();
  EXPECT_EQ(comparison.value().left_only_commits, 3u);
  EXPECT_EQ(comparison.value().right_only_commits, 2u);
  // Statuses read from left to right: a file only on right is A, a file only on left is D.
  EXPECT_EQ(to_json(comparison.value().files).dump(),
            R"([{"path":"canción.txt","oldPath":null,"status":"A"},{"path":"left1.txt","oldPath":null,"status":"D"},)"
            R"({"path":"left2.txt","oldPath":null,"status":"D"},{"path":"left3.txt","oldPath":null,"status":"D"},)"
            R"({"path":"shared.txt","oldPath":null,"status":"M"}])");
  EXPECT_NE(comparison.value().diff.find("+++ b/canción.txt\n"), std::string::npos);
  Json json = to_json(comparison.value());
  // 83 is the length of the expected prefix, which stops after the second count and leaves files
  // and diff out.
  EXPECT_EQ(json.dump().substr(0, 83),
            R"({"leftBranch":"left","rightBranch":"right","leftOnlyCommits":3,"rightOnlyCommits":2)");
}

TEST_F(ComparisonRepo, BranchesOnTheSameCommitAreLevel) {
  auto comparison = compare_branches(repo, "right", "same", system_git());
  ASSERT_TRUE(comparison);
  EXPECT_EQ(to_json(comparison.value()).dump(),
            R"({"leftBranch":"right","rightBranch":"same","leftOnlyCommits":0,"rightOnlyCommits":0,)"
            R"("files":[],"diff":""})");
}

TEST_F(ComparisonRepo, SlashedLocalBranchAndRemoteTrackingBranch) {
  auto local = compare_branches(repo, "team/feature", "right", system_git());
  ASSERT_TRUE(local) << local.error();
  EXPECT_EQ(local.value().left_only_commits, 3u);
  // Nothing was pushed or fetched after the clone, so origin/main is still at base: 0 commits of
  // its own against 3 on left.
  auto remote = compare_branches(repo, "origin/main", "left", system_git());
  ASSERT_TRUE(remote) << remote.error();
  EXPECT_EQ(remote.value().left_only_commits, 0u);
  EXPECT_EQ(remote.value().right_only_commits, 3u);
  EXPECT_EQ(remote.value().left_branch, "origin/main");
}

TEST_F(ComparisonRepo, BranchMessagesInOrder) {
  struct Case {
    std::string left, right, error;
  };
  // The rows pin the order of the checks. "nothere" given twice answers that the branches must
  // differ, not that the branch is missing, so equality is tested before existence. A missing name
  // with a slash is reported as remote, even when no remote has its first part as name.
  const Case cases[] = {
      {"-x", "left", "El nombre de la rama no puede comenzar con un guion."},
      {"left", " right", "El nombre de la rama no puede comenzar ni terminar con espacios."},
      {"a..b", "left", "«a..b» no es un nombre de rama válido."},
      {"nothere", "nothere", "Selecciona dos ramas distintas para compararlas."},
      {"nothere", "left", "La rama local «nothere» no existe."},
      {"left", "origin/nothere", "La rama remota «origin/nothere» no está disponible. Haz Fetch primero."},
      {"left", "nowhere/main", "La rama remota «nowhere/main» no está disponible. Haz Fetch primero."},
  };
  for (const auto& c : cases) {
    auto comparison = compare_branches(repo, c.left, c.right, system_git());
    ASSERT_FALSE(comparison) << c.left << " " << c.right;
    EXPECT_EQ(comparison.error(), c.error);
  }
}

TEST_F(ComparisonRepo, CommitsResolveToFullHashes) {
  // The full reference is needed here, since plain "left" would resolve to the tag on base.
  std::string left = trimmed(git_out(repo, {"rev-parse", "refs/heads/left"}));
  std::string right = trimmed(git_out(repo, {"rev-parse", "right"}));
  auto comparison = compare_commits(repo, left.substr(0, 8), right, system_git());
  ASSERT_TRUE(comparison) << comparison.error();
  EXPECT_EQ(comparison.value().left_branch, left);
  EXPECT_EQ(comparison.value().right_branch, right);
  EXPECT_EQ(comparison.value().left_only_commits, 3u);
  // An abbreviation and the full hash of one commit differ as text, so they are not refused as
  // equal; once resolved they give a level, empty comparison.
  auto same = compare_commits(repo, right.substr(0, 7), right, system_git());
  ASSERT_TRUE(same);
  EXPECT_EQ(same.value().left_only_commits + same.value().right_only_commits, 0u);
  EXPECT_TRUE(same.value().files.empty());
  EXPECT_EQ(same.value().diff, "");
}

TEST_F(ComparisonRepo, CommitMessagesInOrder) {
  const std::string kNoCommit =
      "Git no encontró ese commit: la rama todavía no tiene commits, o la rama, etiqueta o commit ya no existe.";
  std::string right = trimmed(git_out(repo, {"rev-parse", "right"}));
  // A tree hash names an object that exists but is no commit, and gets the same answer as a hash
  // found nowhere.
  std::string tree = trimmed(git_out(repo, {"rev-parse", "right^{tree}"}));
  struct Case {
    std::string left, right, error;
  };
  // Six hex digits are refused as malformed, while the test above passes with seven; HEAD is
  // refused too, although Git itself could resolve it.
  const Case cases[] = {
      {"abcdef", right, "La referencia del commit no es válida."},
      {right, "HEAD", "La referencia del commit no es válida."},
      {right, right, "Selecciona dos commits distintos para compararlos."},
      // Git's words ("Needed a single revision") are the detail of the sentence.
      {tree, right, kNoCommit},
      {"0000000000000000000000000000000000000001", right, kNoCommit},
  };
  for (const auto& c : cases) {
    auto comparison = compare_commits(repo, c.left, c.right, system_git());
    ASSERT_FALSE(comparison) << c.left;
    EXPECT_EQ(comparison.error(), c.error);
  }
  EXPECT_EQ(invalid_commit_count_error(), "Git devolvió un conteo de commits no válido.");
}

}  // namespace
}  // namespace tw::git
