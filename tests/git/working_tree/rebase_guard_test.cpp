// While this application's own rebase rewrites the branch of a work tree, nothing writes that
// work tree's index: a file staged then would land in a rewritten commit.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../../support/eventually.h"
#include "git/index_writes.h"
#include "git/operation_files.h"
#include "git/rebase_operations/rebase_store.h"
#include "working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

class RebaseGuard : public WorkingTreeTest {
 protected:
  void SetUp() override {
    WorkingTreeTest::SetUp();
    env.set("XDG_DATA_HOME", data_home);
    init_with_identity(repo);
    base = commit_files(repo, {{"f.txt", "one\n"}, {"g.txt", "g\n"}}, "base");
    git_out(repo, {"checkout", "-q", "-b", "feature"});
    feature = commit_files(repo, {{"feature.txt", "feature\n"}}, "feature work");
    git_out(repo, {"checkout", "-q", "main"});
    commit_files(repo, {{"main.txt", "main\n"}}, "main work");
    git_out(repo, {"checkout", "-q", "feature"});
  }

  // A stored rebase of `path` as the rebase commands write it.
  rebases::RebaseOperation record(const std::string& path, const std::string& status, bool isolated) {
    rebases::RebaseOperation op;
    op.operation_id = "rebase-1-1-1";
    op.repository_id = repository_id(path);
    op.repository_path = path;
    op.branch_to_rewrite = "feature";
    op.base_branch = "main";
    op.original_workspace_branch = "feature";
    op.started_at = 1700000000000;
    op.status = status;
    op.source_head_before = feature;
    op.base_head_before = base;
    op.isolated = isolated;
    if (isolated) op.temporary_worktree_path = dir / "elsewhere";
    return op;
  }

  // Installs Git's `name` hook so that it marks that it started, then waits until
  // let_hook_go(); `reads_input` for a hook Git writes to.
  void hold_hook(const std::string& name, bool reads_input = false) {
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    std::string hook = repo + "/.git/hooks/" + name;
    write_file(hook, std::string("#!/bin/sh\n") + (reads_input ? "cat >/dev/null\n" : "") + ": > '" + started +
                         "'\nread line < '" + gate + "'\nexit 0\n");
    ::chmod(hook.c_str(), 0755);
  }
  bool hook_started() {
    return testsupport::eventually([&] { return fs::exists(started); });
  }
  // The hook waits for a writer on its pipe. It marks that it started before it opens the
  // pipe, and until it has, opening the other end fails (ENXIO): try until it is there.
  bool let_hook_go() {
    int fd = -1;
    if (!testsupport::eventually([&] { return (fd = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; })) return false;
    bool written = ::write(fd, "go\n", 3) == 3;
    ::close(fd);
    return written;
  }

  std::string started = dir / "hook-started";
  std::string gate = dir / "hook-gate";
  std::string data_home = dir / "data";
  std::string data_dir = data_home + "/com.mosslantern.app";
  std::string base, feature;
};

TEST_F(RebaseGuard, EveryIndexWriterIsRefusedWhileTheRebaseRuns) {
  write_file(repo + "/f.txt", "changed\n");
  write_file(repo + "/new.txt", "new\n");
  git_out(repo, {"stash", "-q", "-u"});  // a stash to apply, then the same changes again
  write_file(repo + "/f.txt", "changed\n");
  write_file(repo + "/new.txt", "new\n");
  const std::string patch = "--- a/f.txt\n+++ b/f.txt\n@@ -1 +1 @@\n-one\n+changed\n";
  const Json file = {{"repoPath", repo}, {"filePath", "f.txt"}, {"oldPath", nullptr}, {"markersConfirmed", false}};
  auto with = [&](Json args, const Json& more) {
    for (const auto& [key, value] : more.items()) args[key] = value;
    return args;
  };
  const std::pair<std::string, Json> writers[] = {
      {"stage_file", with(file, {{"filePath", "new.txt"}})},
      {"unstage_file", file},
      {"unstage_all_files", {{"repoPath", repo}}},
      {"discard_file", with(file, {{"kind", "modified"}})},
      {"apply_file_hunk", with(file, {{"patch", patch}, {"reverse", false}})},
      {"discard_file_hunk", with(file, {{"patch", patch}})},
      {"change_repository_folder", {{"repoPath", repo}, {"folderPath", "sub"}, {"action", "stage"}}},
      {"resolve_conflict", {{"repoPath", repo}, {"filePath", "f.txt"}, {"side", "ours"}}},
      {"write_conflict_result", {{"repoPath", repo}, {"filePath", "f.txt"}, {"content", "x\n"}}},
      {"commit_changes", {{"repoPath", repo}, {"message", "m"}, {"identityName", "A"}, {"identityEmail", "a@b.c"}}},
      {"edit_commit_message", {{"repoPath", repo}, {"commitHash", feature}, {"message", "m"}}},
      {"create_stash", {{"repoPath", repo}, {"message", "m"}}},
      {"apply_stash", {{"repoPath", repo}, {"reference", "stash@{0}"}}},
      {"pop_stash", {{"repoPath", repo}, {"reference", "stash@{0}"}}},
      {"revert_commit", {{"repoPath", repo}, {"commitHash", feature}, {"mainline", nullptr}}},
      {"cherry_pick_commit", {{"repoPath", repo}, {"commitHash", base}}},
      {"continue_cherry_pick", {{"repoPath", repo}}},
      {"abort_cherry_pick", {{"repoPath", repo}}},
      {"reset_to_commit", {{"repoPath", repo}, {"commitHash", base}, {"mode", "mixed"}}},
  };
  // Recorded under another spelling of the folder: the work tree is what counts.
  ASSERT_TRUE(rebases::store_rebase_operation(data_dir, record(repo + "/", "rebasing", false)));
  const std::string before = whole_state(repo);
  const std::string head_before = head(repo);
  for (const auto& [command, args] : writers) {
    SCOPED_TRACE(command);
    EXPECT_EQ(call(command, args), "error:" + std::string(kIndexBusyWithRebase));
  }
  EXPECT_EQ(whole_state(repo), before);
  EXPECT_EQ(head(repo), head_before);
}

TEST_F(RebaseGuard, OnlyARunningInPlaceRebaseOfThisWorkTreeBlocks) {
  TempDir other;
  struct Case {
    std::string name;
    std::string path;
    std::string status;
    bool isolated;
    bool refused;
  };
  const Case cases[] = {
      {"running here", repo, "rebasing", false, true},
      {"running, named through a subfolder", repo + "/sub/..", "rebasing", false, true},
      {"stopped at a conflict", repo, "conflicted", false, false},
      {"stopped at an edit step", repo, "ready-to-continue", false, false},
      {"running in its own worktree", repo, "rebasing", true, false},
      {"running in another repository", other.path(), "rebasing", false, false},
  };
  fs::create_directories(repo + "/sub");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(rebases::save_rebase_operations(data_dir, {record(c.path, c.status, c.isolated)}));
    write_file(repo + "/new.txt", "new\n");
    std::string answer = call(
        "stage_file", {{"repoPath", repo}, {"filePath", "new.txt"}, {"oldPath", nullptr}, {"markersConfirmed", false}});
    EXPECT_EQ(answer, c.refused ? "error:" + std::string(kIndexBusyWithRebase) : "ok:null");
    EXPECT_EQ(staged(repo), c.refused ? "" : "A\tnew.txt\n");
    git_out(repo, {"reset", "-q"});
  }
}

// A real in-place rebase held at Git's pre-rebase hook: staging meanwhile is refused, and
// the rewritten commits hold nothing but their own changes.
TEST_F(RebaseGuard, AFileStagedDuringARealRebaseNeverReachesTheRewrittenCommits) {
  hold_hook("pre-rebase");

  std::optional<Result<Json>> rebased;
  app.start("rebase_branches", {{"repoPath", repo}, {"sourceBranch", "feature"}, {"baseBranch", "main"}}, std::nullopt,
            [&](Result<Json> answer) { rebased = std::move(answer); });
  ASSERT_TRUE(hook_started());

  write_file(repo + "/late.txt", "written while the rebase runs\n");
  EXPECT_EQ(call("stage_file",
                 {{"repoPath", repo}, {"filePath", "late.txt"}, {"oldPath", nullptr}, {"markersConfirmed", false}}),
            "error:" + std::string(kIndexBusyWithRebase));

  ASSERT_TRUE(let_hook_go());
  app.run_until([&] { return rebased.has_value(); });
  ASSERT_TRUE(*rebased) << rebased->error();
  EXPECT_EQ(rebased->value().at("status"), "completed");
  EXPECT_EQ(git_out(repo, {"show", "--name-only", "--format=", "HEAD"}), "feature.txt\n");
  EXPECT_EQ(porcelain(repo), "?? late.txt\n");

  // Once the rebase is over the index is the user's again.
  EXPECT_EQ(call("stage_file",
                 {{"repoPath", repo}, {"filePath", "late.txt"}, {"oldPath", nullptr}, {"markersConfirmed", false}}),
            "ok:null");
}

// The same while a continue runs: the rebase stopped at a conflict, the user resolved it, and
// Git's post-rewrite hook holds the continue.
TEST_F(RebaseGuard, AFileStagedWhileAContinueRunsIsRefused) {
  commit_files(repo, {{"f.txt", "feature side\n"}}, "feature edit");
  git_out(repo, {"checkout", "-q", "main"});
  commit_files(repo, {{"f.txt", "main side\n"}}, "main edit");
  git_out(repo, {"checkout", "-q", "feature"});
  std::optional<Result<Json>> stopped;
  app.start("rebase_branches", {{"repoPath", repo}, {"sourceBranch", "feature"}, {"baseBranch", "main"}}, std::nullopt,
            [&](Result<Json> answer) { stopped = std::move(answer); });
  app.run_until([&] { return stopped.has_value(); });
  ASSERT_TRUE(*stopped) << stopped->error();
  ASSERT_EQ(stopped->value().at("status"), "conflicted");
  write_file(repo + "/f.txt", "both sides\n");
  git_out(repo, {"add", "f.txt"});

  hold_hook("post-rewrite", true);

  std::optional<Result<Json>> continued;
  app.start("continue_rebase", {{"repoPath", repo}, {"operationId", nullptr}}, std::nullopt,
            [&](Result<Json> answer) { continued = std::move(answer); });
  ASSERT_TRUE(hook_started());
  write_file(repo + "/late.txt", "written while the continue runs\n");
  EXPECT_EQ(call("stage_file",
                 {{"repoPath", repo}, {"filePath", "late.txt"}, {"oldPath", nullptr}, {"markersConfirmed", false}}),
            "error:" + std::string(kIndexBusyWithRebase));

  ASSERT_TRUE(let_hook_go());
  app.run_until([&] { return continued.has_value(); });
  ASSERT_TRUE(*continued) << continued->error();
  EXPECT_EQ(continued->value().at("status"), "completed");
  EXPECT_EQ(porcelain(repo), "?? late.txt\n");
}

}  // namespace
}  // namespace tw::git
