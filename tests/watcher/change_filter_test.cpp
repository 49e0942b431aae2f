// Which changes below a repository reach the interface, and which folders are worth watching.
#include "watcher/change_filter.h"

#include <gtest/gtest.h>

namespace tw::watcher {
namespace {

// Written without a trailing slash; the last check of the first test passes the same root with
// one.
constexpr const char* kRoot = "/home/ana/repo";

// Inside .git only certain names count, and HEAD counts where head does not. Folders of build
// output are ignored only at their exact place: dist at the top but not Dist, node_modules at the
// top but not below src, target below src-tauri but not at the top. The repo2 row needs the root
// to match whole path components, since its text also begins with the root's.
TEST(ChangeFilter, RelevanceOfPathsBelowTheRepository) {
  struct Case {
    std::string path;
    bool relevant;
  };
  const Case cases[] = {
      {"/home/ana/repo", true},
      {"/home/ana/repo/src/main.rs", true},
      {"/home/ana/repo/.git", false},
      {"/home/ana/repo/.git/index", false},
      {"/home/ana/repo/.git/index.lock", false},
      {"/home/ana/repo/.git/objects/ab/cdef", false},
      {"/home/ana/repo/.git/FETCH_HEAD", false},
      {"/home/ana/repo/.git/ORIG_HEAD", false},
      {"/home/ana/repo/.git/HEAD", true},
      {"/home/ana/repo/.git/refs/heads/feature/x", true},
      {"/home/ana/repo/.git/logs/HEAD", true},
      {"/home/ana/repo/.git/config", true},
      {"/home/ana/repo/.git/packed-refs", true},
      {"/home/ana/repo/.git/MERGE_HEAD", true},
      {"/home/ana/repo/.git/REBASE_HEAD", true},
      {"/home/ana/repo/.git/CHERRY_PICK_HEAD", true},
      {"/home/ana/repo/.git/rebase-merge/done", true},
      {"/home/ana/repo/.git/rebase-apply", true},
      {"/home/ana/repo/.git/head", false},
      {"/home/ana/repo/node_modules", false},
      {"/home/ana/repo/node_modules/react/index.js", false},
      {"/home/ana/repo/dist/app.js", false},
      {"/home/ana/repo/output", false},
      {"/home/ana/repo/Dist/app.js", true},
      {"/home/ana/repo/src/node_modules/x", true},
      {"/home/ana/repo/src-tauri/target/debug/app", false},
      {"/home/ana/repo/src-tauri/target", false},
      {"/home/ana/repo/src-tauri", true},
      {"/home/ana/repo/src-tauri/src/main.rs", true},
      {"/home/ana/repo/target/debug", true},
      {"/home/ana/repo2/dist/x", true},  // outside the folder: judged whole
      {"/elsewhere/.git/index", true},
  };
  for (const Case& c : cases) EXPECT_EQ(is_relevant_path(kRoot, c.path), c.relevant) << c.path;
  EXPECT_FALSE(is_relevant_path("/home/ana/repo/", "/home/ana/repo/.git/index"));
}

// This answer differs from is_relevant_path on purpose: a change to .git itself is not announced,
// yet the folder must be watched, because HEAD and refs lie inside it. objects and hooks can be
// skipped whole, which saves a watch on each folder below them.
TEST(ChangeFilter, FoldersThatCanHoldNothingRelevantAreNotWatched) {
  struct Case {
    std::string folder;
    bool watched;
  };
  const Case cases[] = {
      {"/home/ana/repo/.git", true},
      {"/home/ana/repo/.git/refs", true},
      {"/home/ana/repo/.git/refs/heads", true},
      {"/home/ana/repo/.git/logs/refs", true},
      {"/home/ana/repo/.git/rebase-merge", true},
      {"/home/ana/repo/.git/objects", false},
      {"/home/ana/repo/.git/objects/ab", false},
      {"/home/ana/repo/.git/hooks", false},
      {"/home/ana/repo/node_modules", false},
      {"/home/ana/repo/dist", false},
      {"/home/ana/repo/src-tauri/target", false},
      {"/home/ana/repo/src", true},
  };
  for (const Case& c : cases) EXPECT_EQ(folder_worth_watching(kRoot, c.folder), c.watched) << c.folder;
}

// The two paths stand for one ignored and one relevant change. A notification with both counts,
// one with no paths does not, and an access is dropped even when its path is relevant, so merely
// reading files announces nothing.
TEST(ChangeFilter, ANotificationCountsWhenAnyOfItsPathsIsRelevantAndItIsNotAnAccess) {
  using platform::FileEvent;
  using platform::FileEventKind;
  const std::string index = std::string(kRoot) + "/.git/index";
  const std::string file = std::string(kRoot) + "/README.md";
  EXPECT_FALSE(is_relevant_event(kRoot, FileEvent{FileEventKind::Change, {}, {}}));
  EXPECT_FALSE(is_relevant_event(kRoot, FileEvent{FileEventKind::Change, {index}, {}}));
  EXPECT_TRUE(is_relevant_event(kRoot, FileEvent{FileEventKind::Change, {index, file}, {}}));
  EXPECT_FALSE(is_relevant_event(kRoot, FileEvent{FileEventKind::Access, {file}, {}}));
}

}  // namespace
}  // namespace tw::watcher
