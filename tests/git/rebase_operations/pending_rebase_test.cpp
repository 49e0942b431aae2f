// Recorded rebases brought up to date with what Git shows: stopped by a conflict, resolved,
// finished or aborted by the user in a terminal, in the workspace or in a temporary worktree,
// and the records whose repository, worktree or rebase has gone.
#include "git/rebase_operations/pending_rebase.h"

#include <gtest/gtest.h>

#include <functional>

#include "../../support/tree_snapshot.h"
#include "git/lock_files.h"
#include "pending_rebase_support.h"

namespace tw::rebasetest {
namespace {

using git::rebases::owned_rebase_worktree;

class PendingRebaseTest : public RecordedRebaseTest {};

TEST_F(PendingRebaseTest, NoRecordAnswersNullAndWritesNothing) {
  published_feature();
  EXPECT_EQ(call("get_pending_rebase", Json{{"repoPath", repo}}), "ok:null");
  EXPECT_EQ(call("get_pending_rebase", Json{{"repoPath", dir / "missing"}}), "ok:null");
  EXPECT_FALSE(fs::exists(data_dir + "/rebase-operations.json"));
  EXPECT_FALSE(fs::exists(data_dir + "/rebase-push-states.json"));
}

TEST_F(PendingRebaseTest, InPlaceConflictIsFollowedUntilTheUserFinishesInATerminal) {
  published_feature();
  RebaseOperation op = record("rebase-1-1-1");
  store(op);
  rebase_stops_in(repo);
  const std::string stopped_at = trimmed(git_out(repo, {"rev-parse", "REBASE_HEAD"}));

  auto conflicted = pending();
  ASSERT_TRUE(conflicted) << conflicted.error();
  EXPECT_EQ(conflicted.value()["status"], "conflicted");
  EXPECT_EQ(conflicted.value()["currentCommit"], stopped_at);
  // Two of three commits taken on; the stopped one is counted once in the total.
  EXPECT_EQ(conflicted.value()["appliedCommits"], 2);
  EXPECT_EQ(conflicted.value()["totalCommits"], 3);
  ASSERT_EQ(stored_records().size(), 1u);
  EXPECT_EQ(stored_records()[0].status, "conflicted");

  resolve_in(repo);
  auto ready = pending();
  ASSERT_TRUE(ready) << ready.error();
  EXPECT_EQ(ready.value()["status"], "ready-to-continue");

  git_out(repo, {"rebase", "--continue"});
  EXPECT_EQ(call("get_pending_rebase", Json{{"repoPath", repo}}), "ok:null");
  EXPECT_TRUE(stored_records().empty());
  ASSERT_EQ(push_states().size(), 1u);
  const RebasePushState state = push_states()[0];
  EXPECT_EQ(state.branch, "feature");
  EXPECT_EQ(state.upstream, "origin/feature");
  EXPECT_EQ(state.remote_head_before, *op.upstream_head_before);
  EXPECT_EQ(state.local_head_after, tip("feature"));
  EXPECT_EQ(state.rewritten_commits, 2u);
  EXPECT_EQ(state.repository_id, op.repository_id);
}

// `git rebase --abort` that cannot put the branch back says so and exits 0: a lock file it needs
// refuses the abort before it runs, and the rebase stays as it was, recorded or not.
TEST_F(PendingRebaseTest, AnAbortALockFileWouldStopIsRefusedAndTheRebaseStays) {
  published_feature();
  for (const bool recorded : {true, false}) {
    for (const std::string lock : {".git/refs/heads/feature.lock", ".git/HEAD.lock", ".git/index.lock"}) {
      SCOPED_TRACE(lock + (recorded ? " recorded" : " unrecorded"));
      if (recorded) store(record("rebase-1-1-1"));
      rebase_stops_in(repo);
      const std::string branch_before = tip("feature");
      const std::string head_before = trimmed(git_out(repo, {"rev-parse", "HEAD"}));
      write_file(repo + "/" + lock, "");

      auto aborted = app.call("abort_rebase", Json{{"repoPath", repo}});
      ASSERT_FALSE(aborted) << aborted.value().dump();
      EXPECT_EQ(aborted.error_kind(), ErrKind::Locked) << aborted.error();
      EXPECT_NE(aborted.error().find(lock), std::string::npos) << aborted.error();
      EXPECT_EQ(tip("feature"), branch_before);
      EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "HEAD"})), head_before);
      EXPECT_TRUE(fs::exists(repo + "/.git/rebase-merge"));

      fs::remove(repo + "/" + lock);
      auto retried = app.call("abort_rebase", Json{{"repoPath", repo}});
      ASSERT_TRUE(retried) << retried.error();
      EXPECT_EQ(retried.value()["status"], "aborted");
      // Nothing was in Git's way: the answer names nothing set aside.
      EXPECT_FALSE(retried.value().contains("setAside")) << retried.value().dump();
      EXPECT_FALSE(fs::exists(repo + "/.git/rebase-merge"));
      EXPECT_EQ(tip("feature"), trimmed(git_out(repo, {"rev-parse", "ORIG_HEAD"})));
    }
  }
}

TEST_F(PendingRebaseTest, AbortInATerminalFailsTheRecordUntilTheBranchMoves) {
  published_feature();
  store(record("rebase-1-1-1"));
  rebase_stops_in(repo);
  git_out(repo, {"rebase", "--abort"});
  for (int call_number = 0; call_number < 2; ++call_number) {
    auto failed = pending();
    ASSERT_TRUE(failed) << failed.error();
    EXPECT_EQ(failed.value()["status"], "failed");
    EXPECT_EQ(failed.value()["failureDetail"], "Git ya no conserva un rebase activo en el workspace.");
  }
  ASSERT_EQ(stored_records().size(), 1u);

  // A branch that moved away from where the rebase started is taken as finished.
  commit_files(repo, {{"later.txt", "x\n"}}, "later");
  EXPECT_EQ(call("get_pending_rebase", Json{{"repoPath", repo}}), "ok:null");
  EXPECT_TRUE(stored_records().empty());
}

TEST_F(PendingRebaseTest, AStopWithoutACurrentPatchIsStillAPendingRebase) {
  published_feature();
  store(record("rebase-1-1-1"));
  // A "break" before the first step: Git keeps its rebase folder but names no current
  // commit, and the branch has not moved yet.
  git_out(repo, {"-c", "sequence.editor=sed -i 1ibreak", "rebase", "-i", "main"});
  ASSERT_NE(git_status(repo, {"rebase", "--show-current-patch"}), 0);

  auto stopped = pending();
  ASSERT_TRUE(stopped) << stopped.error();
  EXPECT_EQ(stopped.value()["status"], "ready-to-continue");
  EXPECT_TRUE(stopped.value()["currentCommit"].is_null());
  EXPECT_EQ(stopped.value()["appliedCommits"], 1);
  EXPECT_EQ(stopped.value()["totalCommits"], 4);
}

TEST_F(PendingRebaseTest, ADeletedBranchAnswersGitsMessageAndKeepsTheRecord) {
  published_feature();
  RebaseOperation op = record("rebase-1-1-1");
  op.branch_to_rewrite = "gone";
  store(op);
  const std::string before = read_file(data_dir + "/rebase-operations.json");
  auto answer = pending();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error_kind(), ErrKind::NotFound) << answer.error();
  EXPECT_NE(answer.err().detail.find("Needed a single revision"), std::string::npos) << answer.err().detail;
  EXPECT_EQ(read_file(data_dir + "/rebase-operations.json"), before);
}

TEST_F(PendingRebaseTest, IsolatedRebaseIsFollowedInItsWorktreeAndCleanedUpWhenFinished) {
  published_feature(false);
  RebaseOperation op = record("rebase-1-1-2", true);
  const std::string folder = *op.temporary_worktree_path;
  git_out(repo, {"worktree", "add", "-q", folder, "feature"});
  store(op);
  rebase_stops_in(folder);
  const std::string workspace_before = whole_state(repo);

  auto conflicted = pending();
  ASSERT_TRUE(conflicted) << conflicted.error();
  EXPECT_EQ(conflicted.value()["status"], "conflicted");
  EXPECT_EQ(conflicted.value()["currentCommit"], trimmed(git_out(folder, {"rev-parse", "REBASE_HEAD"})));
  EXPECT_EQ(conflicted.value()["appliedCommits"], 2);
  EXPECT_EQ(conflicted.value()["totalCommits"], 3);
  EXPECT_FALSE(git::rebases::rebase_running_in(repo, git::system_git())) << "the workspace has no rebase of its own";

  finish_in(folder);
  EXPECT_EQ(call("get_pending_rebase", Json{{"repoPath", repo}}), "ok:null");
  EXPECT_TRUE(stored_records().empty());
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(git_lists_worktree(folder));
  EXPECT_EQ(whole_state(repo), workspace_before);
  ASSERT_EQ(push_states().size(), 1u);
  EXPECT_EQ(push_states()[0].local_head_after, tip("feature"));
}

// Isolated records that cannot go on, failed with the reason: the worktree or its rebase is
// gone, or the rebase finished while a lock file left beside it keeps the gate shut (nothing is
// completed then: the worktree, its files and the branch stay as they are, and the record waits).
TEST_F(PendingRebaseTest, IsolatedRecordsWhoseWorktreeOrRebaseIsGoneAreFailed) {
  published_feature(false);
  struct Case {
    std::string name;
    std::function<void(RebaseOperation&)> arrange;  // after the worktree was added
    std::string detail;
    bool kept = false;  // the worktree and the repository stay byte for byte as they were
  };
  std::string lock_left;  // the lock file the last case left, as the sentences name it
  const std::vector<Case> cases = {
      {"worktree deleted", [](RebaseOperation& op) { fs::remove_all(*op.temporary_worktree_path); },
       "El worktree temporal ya no existe."},
      {"folder Git does not know",
       [this](RebaseOperation& op) {
         git_out(repo, {"worktree", "remove", *op.temporary_worktree_path});
         fs::create_directories(*op.temporary_worktree_path);
       },
       "Git ya no reconoce el worktree temporal."},
      {"rebase aborted",
       [](RebaseOperation& op) {
         ASSERT_NE(git_status(*op.temporary_worktree_path, {"rebase", "main"}), 0);
         git_out(*op.temporary_worktree_path, {"rebase", "--abort"});
       },
       "Git no conserva un rebase activo en el worktree temporal."},
      {"rebase finished beside a lock file left",
       [&](RebaseOperation& op) {
         const std::string& folder = *op.temporary_worktree_path;
         rebase_stops_in(folder);
         finish_in(folder);
         const std::string lock = trimmed(git_out(folder, {"rev-parse", "--absolute-git-dir"})) + "/index.lock";
         write_file(lock, "");
         lock_left = git::lock_display_name(lock, folder);
       },
       "", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    RebaseOperation op = record("rebase-1-2-" + std::to_string(++n), true);
    git_out(repo, {"worktree", "add", "-q", *op.temporary_worktree_path, "feature"});
    c.arrange(op);
    store(op);
    const std::string detail =
        c.kept ? "El rebase de «feature» ya terminó, pero no se pudo quitar el worktree temporal: " +
                     git::lock_refusal_sentence(lock_left, false) + " Limpia la operación para quitarlo."
               : c.detail;
    const auto repository_before = testsupport::tree_snapshot(repo);
    const auto worktree_before = testsupport::tree_snapshot(*op.temporary_worktree_path);
    auto answer = pending();
    ASSERT_TRUE(answer) << c.name << ": " << answer.error();
    EXPECT_EQ(answer.value()["status"], "failed") << c.name;
    EXPECT_EQ(answer.value()["failureDetail"], detail) << c.name;
    ASSERT_FALSE(stored_records().empty());
    EXPECT_EQ(stored_records().back().failure_detail, detail) << c.name;
    if (c.kept) {
      EXPECT_EQ(stored_records().back().operation_id, op.operation_id) << c.name;
      EXPECT_TRUE(git_lists_worktree(*op.temporary_worktree_path)) << c.name;
      EXPECT_TRUE(repository_before == testsupport::tree_snapshot(repo)) << c.name << ": the repository changed";
      EXPECT_TRUE(worktree_before == testsupport::tree_snapshot(*op.temporary_worktree_path))
          << c.name << ": the worktree changed";
    }
    // Each case leaves a failed record behind; the next one is stored after it.
    if (fs::exists(*op.temporary_worktree_path)) fs::remove_all(*op.temporary_worktree_path);
    git_out(repo, {"worktree", "prune"});
  }
}

TEST_F(PendingRebaseTest, AnIsolatedRecordOfAVanishedRepositoryIsFailed) {
  published_feature(false);
  const std::string gone = dir / "moved-away";
  RebaseOperation op = record("rebase-1-3-1", true);
  op.repository_id = git::repository_id(gone);
  op.repository_path = gone;
  op.temporary_worktree_path = git::rebases::rebase_worktree_folder(data_dir, op.repository_id, op.operation_id);
  store(op);
  auto answer = pending(gone);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer.value()["status"], "failed");
  EXPECT_EQ(answer.value()["failureDetail"], "El repositorio original ya no existe.");
}

TEST_F(PendingRebaseTest, AWorktreeOutsideTheDataFolderIsRefusedAndLeftAlone) {
  published_feature(false);
  const std::string elsewhere = dir / "elsewhere";
  git_out(repo, {"worktree", "add", "-q", elsewhere, "feature"});
  RebaseOperation op = record("rebase-1-4-1", true);
  op.temporary_worktree_path = elsewhere;
  store(op);
  const std::string refusal = owned_rebase_worktree(data_dir, op).error();
  ASSERT_FALSE(refusal.empty());
  EXPECT_EQ(call("get_pending_rebase", Json{{"repoPath", repo}}), "error:" + refusal);
  EXPECT_TRUE(fs::exists(elsewhere));
  EXPECT_TRUE(git_lists_worktree(elsewhere));
  ASSERT_EQ(stored_records().size(), 1u);
  EXPECT_EQ(stored_records()[0].status, "rebasing");
}

// A finished isolated rebase found at opening is completed, and what the user changed or left in
// its temporary worktree is moved aside first; the answer names it for the window to tell.
TEST_F(PendingRebaseTest, CompletionAtOpeningKeepsWhatTheUserLeftInTheWorktreeAndSaysWhere) {
  published_feature(false);
  RebaseOperation op = record("rebase-1-5-1", true);
  const std::string folder = *op.temporary_worktree_path;
  git_out(repo, {"worktree", "add", "-q", folder, "feature"});
  store(op);
  rebase_stops_in(folder);
  finish_in(folder);
  write_file(folder + "/f1.txt", "changed after the rebase\n");
  write_file(folder + "/notas.txt", "the user's notes\n");

  auto answer = pending();
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_TRUE(answer.value().is_object()) << "the answer names where the files went";
  EXPECT_EQ(answer.value()["status"], "completed");
  const std::string aside = repo + "/.git/tarnwick-apartados/rebase-1-5-1";
  const std::string detail = answer.value().value("failureDetail", "");
  EXPECT_NE(detail.find("«" + aside + "» (f1.txt, notas.txt)"), std::string::npos) << detail;
  EXPECT_EQ(read_file(aside + "/f1.txt"), "changed after the rebase\n");
  EXPECT_EQ(read_file(aside + "/notas.txt"), "the user's notes\n");
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(stored_records().empty());
  ASSERT_EQ(push_states().size(), 1u) << "the push state is recorded before the worktree goes";
  // Asked again, nothing is left to say.
  auto again = pending();
  ASSERT_TRUE(again) << again.error();
  EXPECT_TRUE(again.value().is_null());
}

}  // namespace
}  // namespace tw::rebasetest
