// The ownership check of operations' temporary worktrees in the application data folder.
#include "git/operations/worktree_ownership.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../git_test_support.h"
#include "git/operation_files.h"

namespace tw::git::operations {
namespace {

using gittest::TempDir;

// The paths spelled out by hand below repeat this as /merge-worktrees/, so a new value has to be
// changed there too.
constexpr const char* kKind = "merge-worktrees";

TEST(WorktreeOwnership, AcceptsOnlyTheOperationsOwnFolder) {
  TempDir dir;
  const std::string data = dir / "app";
  const std::string repo = repository_id("/r");
  const std::string own = operation_worktree_folder(data, kKind, repo, "merge-5-6-7");
  // Fixes the layout, data folder, kind, repository id, operation id, that the refused rows are
  // built to break.
  EXPECT_EQ(own, data + "/merge-worktrees/" + repo + "/merge-5-6-7");
  std::filesystem::create_directories(dir / "elsewhere");
  std::filesystem::create_directories(data + "/merge-worktrees");
  // The link stands where the repository folder of "/link" would be, so the "linked parent" row is
  // spelled correctly yet leads to elsewhere; its parent folder must exist before the link can be
  // made.
  std::filesystem::create_directory_symlink(dir / "elsewhere", data + "/merge-worktrees/" + repository_id("/link"));
  const std::string refused = "Tarnwick se negó a limpiar una ruta que no reconoce como propia.";
  struct Case {
    const char* name;
    std::optional<std::string> path;
    std::string repository_id;
    // Empty means the path is accepted and must come back unchanged.
    std::optional<std::string> error;
  };
  const std::string base = data + "/merge-worktrees/";
  // The "dot" and "dot dot" rows would normalise to the accepted path and are still refused, so
  // the spelling counts too. The "own folder" row passes although nothing created that folder.
  const std::vector<Case> cases = {
      {"own folder", own, repo, std::nullopt},
      {"no folder", std::nullopt, repo, "La operación no tiene un worktree temporal."},
      {"outside", dir / "elsewhere/merge-5-6-7", repo, refused},
      {"other last component", base + repo + "/merge-5-6-8", repo, refused},
      {"dot dot", base + repo + "/../" + repo + "/merge-5-6-7", repo, refused},
      {"dot", base + repo + "/./merge-5-6-7", repo, refused},
      {"too deep", base + repo + "/x/merge-5-6-7", repo, refused},
      {"directly below", base + "merge-5-6-7", repo, refused},
      {"other repository", base + repository_id("/other") + "/merge-5-6-7", repo, refused},
      {"other kind's folder", data + "/rebase-worktrees/" + repo + "/merge-5-6-7", repo, refused},
      {"relative", "merge-worktrees/" + repo + "/merge-5-6-7", repo, refused},
      {"linked parent", base + repository_id("/link") + "/merge-5-6-7", repository_id("/link"), refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The operation id stays the same for every row, so a path ending in merge-5-6-8 fails on its
    // last component alone.
    auto owned = owned_worktree(data, kKind, c.path, c.repository_id, "merge-5-6-7");
    if (c.error) {
      ASSERT_FALSE(owned);
      EXPECT_EQ(owned.error(), *c.error);
    } else {
      ASSERT_TRUE(owned) << owned.error();
      EXPECT_EQ(owned.value(), *c.path);
    }
  }
}

// A link above the data folder is accepted, unlike one below it in the "linked parent" row.
TEST(WorktreeOwnership, ADataFolderReachedThroughALinkIsStillOurs) {
  TempDir dir;
  std::filesystem::create_directories(dir / "real/app");
  std::filesystem::create_directory_symlink(dir / "real", dir / "link");
  const std::string data = dir / "link/app";
  const std::string repo = repository_id("/r");
  auto owned = owned_worktree(data, kKind, operation_worktree_folder(data, kKind, repo, "merge-1"), repo, "merge-1");
  ASSERT_TRUE(owned) << owned.error();
  // The data folder is given through the link and the worktree through the real path, so comparing
  // the two as plain text would refuse it.
  EXPECT_TRUE(owned_worktree(data, kKind, operation_worktree_folder(dir / "real/app", kKind, repo, "merge-1"), repo,
                             "merge-1"));
}

}  // namespace
}  // namespace tw::git::operations
