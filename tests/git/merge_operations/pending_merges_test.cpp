// Merges that stopped: finding a recorded isolated merge and bringing its status up to date
// with what Git shows, continuing it with the user's resolution, aborting it, cleaning up a
// record that can no longer be used, and the same commands on a merge in place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <regex>

#include "git/merge_operations/merge_coordinator.h"
#include "git/merge_operations/merge_store.h"
#include "git/operation_files.h"
#include "git/operations/worktree_list.h"
#include "merge_test_support.h"

namespace tw::mergetest {
namespace {

class PendingMergeTest : public MergeTest {
 protected:
  // An isolated merge of "topic" into "release" stopped by a conflict in a.txt; answers the
  // record as the merge command gave it.
  Json conflicted_isolated_merge() {
    commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic");
    release_before = commit_on("release", {{"a.txt", "one\nRELEASE\nthree\n"}}, "release");
    auto answer = app.call("merge_branches", args("topic", "release"));
    EXPECT_TRUE(answer) << answer.error();
    if (!answer) return Json();
    EXPECT_EQ(answer.value()["status"], "conflicted");
    return answer.value()["operation"];
  }

  Json repo_args(const Json& operation_id = nullptr) const {
    return Json{{"repoPath", repo}, {"operationId", operation_id}};
  }
  Result<Json> pending() { return app.call("get_pending_merge", Json{{"repoPath", repo}}); }
  std::vector<git::merges::MergeOperation> stored() {
    auto all = git::merges::load_merge_operations(data_dir);
    EXPECT_TRUE(all) << all.error();
    return all ? all.value() : std::vector<git::merges::MergeOperation>{};
  }
  bool git_lists(const std::string& folder) {
    return git::operations::worktree_list_contains(git_out(repo, {"worktree", "list", "--porcelain"}), folder);
  }
  // The resolution written and staged through the application's own conflict commands, in
  // the temporary worktree.
  void resolve_in(const std::string& folder, const std::string& content) {
    auto written =
        app.call("write_conflict_result", Json{{"repoPath", folder}, {"filePath", "a.txt"}, {"content", content}});
    ASSERT_TRUE(written) << written.error();
    auto staged =
        app.call("stage_file",
                 Json{{"repoPath", folder}, {"filePath", "a.txt"}, {"oldPath", nullptr}, {"markersConfirmed", false}});
    ASSERT_TRUE(staged) << staged.error();
  }

  std::string release_before;
};

TEST_F(PendingMergeTest, NothingPendingAnswersNullAndRefusesToContinueOrAbort) {
  const std::string before = whole_state(repo);
  EXPECT_EQ(call("get_pending_merge", Json{{"repoPath", repo}}), "ok:null");
  EXPECT_EQ(call("continue_merge", repo_args()), "error:No hay un merge pendiente para continuar.");
  EXPECT_EQ(call("abort_merge", repo_args()), "error:No hay un merge pendiente para abortar.");
  EXPECT_EQ(call("cleanup_merge_operation", repo_args("merge-1-1-0")), "error:La operación pendiente ya no existe.");
  EXPECT_EQ(whole_state(repo), before);
  EXPECT_FALSE(merge_file_exists());
}

TEST_F(PendingMergeTest, ConflictResolvedInTheWorktreeIsContinuedWithTheUsersResolution) {
  Json op = conflicted_isolated_merge();
  ASSERT_TRUE(op.is_object());
  const std::string topic_tip = tip("topic");
  const std::string folder = op["temporaryWorktreePath"];
  const std::string id = op["operationId"];
  write_file(repo + "/mine.txt", "uncommitted\n");
  const std::string workspace_before = whole_state(repo);

  auto found = pending();
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found.value()["status"], "conflicted");
  EXPECT_EQ(found.value()["operationId"], id);
  EXPECT_EQ(call("cleanup_merge_operation", repo_args(id)), "error:Solo se puede limpiar una operación inválida.");

  // A conflict left: nothing happens in Git.
  const std::string worktree_before = whole_state(folder);
  EXPECT_EQ(call("continue_merge", repo_args(id)), "error:Todavía hay archivos con conflictos sin resolver.");
  EXPECT_EQ(whole_state(folder), worktree_before);
  EXPECT_EQ(tip("release"), release_before);

  const std::string resolution = "one\nRESOLVED BY HAND\nthree\n";
  resolve_in(folder, resolution);
  found = pending();
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found.value()["status"], "ready-to-continue");
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].status, "ready-to-continue");

  auto continued = app.call("continue_merge", repo_args());
  ASSERT_TRUE(continued) << continued.error();
  EXPECT_EQ(continued.value()["status"], "completed");
  EXPECT_EQ(continued.value()["operation"]["operationId"], id);
  EXPECT_EQ(continued.value()["operation"]["status"], "completed");
  EXPECT_EQ(git_out(repo, {"show", "refs/heads/release:a.txt"}), resolution);
  EXPECT_EQ(trimmed(git_out(repo, {"log", "-1", "--format=%P", "refs/heads/release"})),
            release_before + " " + topic_tip);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(git_lists(folder));
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(whole_state(repo), workspace_before);
  EXPECT_EQ(call("get_pending_merge", Json{{"repoPath", repo}}), "ok:null");
}

TEST_F(PendingMergeTest, AbortRemovesWorktreeAndRecordAndKeepsTheTarget) {
  Json op = conflicted_isolated_merge();
  ASSERT_TRUE(op.is_object());
  const std::string folder = op["temporaryWorktreePath"];
  auto aborted = app.call("abort_merge", repo_args());
  ASSERT_TRUE(aborted) << aborted.error();
  EXPECT_EQ(aborted.value()["status"], "aborted");
  EXPECT_EQ(aborted.value()["output"], "");
  EXPECT_EQ(aborted.value()["operation"]["status"], "aborted");
  EXPECT_EQ(tip("release"), release_before);
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(git_lists(folder));
  EXPECT_TRUE(stored().empty());
  // The repository is free for the next merge.
  auto again = app.call("merge_branches", args("topic", "release"));
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again.value()["status"], "conflicted");
}

TEST_F(PendingMergeTest, MergeCommittedByHandIsCompletedAndCleanedUp) {
  Json op = conflicted_isolated_merge();
  ASSERT_TRUE(op.is_object());
  const std::string folder = op["temporaryWorktreePath"];
  write_file(folder + "/a.txt", "one\nBY HAND\nthree\n");
  git_out(folder, {"add", "a.txt"});
  git_out(folder, {"-c", "core.editor=true", "commit", "-q", "--no-edit"});
  const std::string merged = tip("release");
  ASSERT_NE(merged, release_before);

  EXPECT_EQ(call("get_pending_merge", Json{{"repoPath", repo}}), "ok:null");
  EXPECT_TRUE(stored().empty());
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(git_lists(folder));
  EXPECT_EQ(tip("release"), merged);
}

TEST_F(PendingMergeTest, ATargetMovedOutsideIsNeitherContinuedNorAborted) {
  Json op = conflicted_isolated_merge();
  ASSERT_TRUE(op.is_object());
  const std::string folder = op["temporaryWorktreePath"];
  resolve_in(folder, "one\nRESOLVED\nthree\n");
  const std::string elsewhere = tip("topic");
  git_out(repo, {"update-ref", "refs/heads/release", elsewhere});
  const std::string worktree_before = whole_state(folder);

  EXPECT_EQ(call("continue_merge", repo_args()),
            "error:La rama destino cambió externamente durante la resolución. Tarnwick no continuará "
            "automáticamente.");
  EXPECT_EQ(call("abort_merge", repo_args()),
            "error:La rama destino cambió externamente. Tarnwick no abortará sobre ese cambio.");
  EXPECT_EQ(whole_state(folder), worktree_before);
  EXPECT_EQ(tip("release"), elsewhere);
  ASSERT_EQ(stored().size(), 1u);

  // Without the merge in the worktree, the branch in the repository is what is compared.
  git_out(repo, {"update-ref", "refs/heads/release", release_before});
  git_out(folder, {"merge", "--abort"});
  git_out(repo, {"update-ref", "refs/heads/release", elsewhere});
  EXPECT_EQ(call("abort_merge", repo_args()),
            "error:La rama destino cambió externamente; Tarnwick no la restaurará automáticamente.");
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_TRUE(fs::exists(folder));

  git_out(repo, {"update-ref", "refs/heads/release", release_before});
  auto aborted = app.call("abort_merge", repo_args());
  ASSERT_TRUE(aborted) << aborted.error();
  EXPECT_EQ(aborted.value()["status"], "aborted");
  EXPECT_TRUE(stored().empty());
}

TEST_F(PendingMergeTest, ARecordOfAnInPlaceMergeIsDropped) {
  auto record = git::merges::new_merge_operation(repo, "topic", "main", "main", head(repo), false, std::nullopt);
  record.status = "conflicted";
  ASSERT_TRUE(git::merges::store_merge_operation(data_dir, record));
  EXPECT_EQ(call("get_pending_merge", Json{{"repoPath", repo}}), "ok:null");
  EXPECT_TRUE(stored().empty());
}

TEST_F(PendingMergeTest, InPlaceMergeIsContinuedOrAbortedInTheWorkspace) {
  commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic");
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main");
  for (const char* ending : {"continue", "abort"}) {
    SCOPED_TRACE(ending);
    const std::string main_before = tip("main");
    auto started = app.call("merge_branches", args("topic", "main"));
    ASSERT_TRUE(started) << started.error();
    ASSERT_EQ(started.value()["status"], "conflicted");
    EXPECT_EQ(call("get_pending_merge", Json{{"repoPath", repo}}), "ok:null");
    // An identifier of no record of the repository also means the workspace.
    if (std::string(ending) == "abort") {
      auto aborted = app.call("abort_merge", repo_args("merge-0-0-0"));
      ASSERT_TRUE(aborted) << aborted.error();
      EXPECT_EQ(aborted.value()["status"], "aborted");
      EXPECT_TRUE(aborted.value()["operation"].is_null());
      EXPECT_EQ(tip("main"), main_before);
      EXPECT_NE(git_status(repo, {"rev-parse", "-q", "--verify", "MERGE_HEAD"}), 0);
      continue;
    }
    EXPECT_EQ(call("continue_merge", repo_args("merge-0-0-0")),
              "error:Todavía hay archivos con conflictos sin resolver.");
    write_file(repo + "/a.txt", "one\nBOTH\nthree\n");
    git_out(repo, {"add", "a.txt"});
    auto continued = app.call("continue_merge", repo_args());
    ASSERT_TRUE(continued) << continued.error();
    EXPECT_EQ(continued.value()["status"], "completed");
    EXPECT_TRUE(continued.value()["operation"].is_null());
    EXPECT_EQ(git_out(repo, {"show", "HEAD:a.txt"}), "one\nBOTH\nthree\n");
    EXPECT_EQ(trimmed(git_out(repo, {"log", "-1", "--format=%P"})), main_before + " " + tip("topic"));
    // The next round starts from a new conflict.
    commit_files(repo, {{"a.txt", "one\nMAIN AGAIN\nthree\n"}}, "main again");
    commit_on("topic", {{"a.txt", "one\nTOPIC AGAIN\nthree\n"}}, "topic again");
  }
  EXPECT_FALSE(merge_file_exists());
}

TEST_F(PendingMergeTest, InPlaceContinueDropsGitsCommentLinesFromTheMergeMessage) {
  // Git lists the conflicted files as comment lines of MERGE_MSG; a user's cleanup setting
  // must not bring them into the commit.
  for (const char* cleanup : {"", "verbatim", "whitespace"}) {
    SCOPED_TRACE(cleanup);
    if (*cleanup != '\0') git_out(repo, {"config", "commit.cleanup", cleanup});
    commit_on("topic", {{"a.txt", std::string("one\nTOPIC ") + cleanup + "\nthree\n"}}, "topic");
    commit_files(repo, {{"a.txt", std::string("one\nMAIN ") + cleanup + "\nthree\n"}}, "main");
    auto started = app.call("merge_branches", args("topic", "main"));
    ASSERT_TRUE(started) << started.error();
    ASSERT_EQ(started.value()["status"], "conflicted");
    ASSERT_NE(read_file(repo + "/.git/MERGE_MSG").find("# Conflicts:"), std::string::npos);
    write_file(repo + "/a.txt", "one\nBOTH\nthree\n");
    git_out(repo, {"add", "a.txt"});
    auto continued = app.call("continue_merge", repo_args());
    ASSERT_TRUE(continued) << continued.error();
    EXPECT_EQ(git_out(repo, {"log", "-1", "--format=%B"}), "Merge branch 'topic'\n\n");
  }
}

TEST_F(PendingMergeTest, IdentityIsCheckedBeforeTheLockAndABrokenLockRefusesTheRest) {
  auto& coordinator = *app.states().find<MergeCoordinator>();
  try {
    auto held = coordinator.lock();
    throw std::runtime_error("fault while holding the lock");
  } catch (const std::runtime_error&) {
  }
  const std::string broken = "error:No se pudo bloquear el coordinador de merges.";
  EXPECT_EQ(call("get_pending_merge", Json{{"repoPath", repo}}), broken);
  EXPECT_EQ(call("continue_merge", repo_args()), broken);
  EXPECT_EQ(call("abort_merge", repo_args()), broken);
  EXPECT_EQ(call("cleanup_merge_operation", repo_args("merge-1")), broken);

  git_out(repo, {"config", "--unset", "user.name"});
  git_out(repo, {"config", "--unset", "user.email"});
  const std::string missing = call("continue_merge", repo_args());
  EXPECT_EQ(missing.rfind("error:", 0), 0u);
  EXPECT_NE(missing, broken);
}

TEST_F(PendingMergeTest, GitRefusingTheCommitIsTheAnswerAndTheMergeStaysReady) {
  Json op = conflicted_isolated_merge();
  ASSERT_TRUE(op.is_object());
  const std::string folder = op["temporaryWorktreePath"];
  resolve_in(folder, "one\nRESOLVED\nthree\n");
  const std::string hook = repo + "/.git/hooks/pre-commit";
  write_file(hook, "#!/bin/sh\necho 'commit refused by the team hook' >&2\nexit 1\n");
  ::chmod(hook.c_str(), 0755);

  const std::string refused = call("continue_merge", repo_args());
  EXPECT_NE(refused.find("commit refused by the team hook"), std::string::npos) << refused;
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].status, "ready-to-continue");
  EXPECT_TRUE(fs::exists(folder));
  EXPECT_EQ(tip("release"), release_before);

  fs::remove(hook);
  auto continued = app.call("continue_merge", repo_args());
  ASSERT_TRUE(continued) << continued.error();
  EXPECT_EQ(continued.value()["status"], "completed");
}

TEST_F(PendingMergeTest, ARecordNamingAFolderNotOursIsNeverCleanedUp) {
  Json op = conflicted_isolated_merge();
  ASSERT_TRUE(op.is_object());
  const std::string folder = op["temporaryWorktreePath"];
  const std::string id = op["operationId"];
  for (const std::string& planted :
       {repo, folder + "/../" + id, data_dir + "/merge-worktrees/" + git::repository_id(repo) + "/other-id"}) {
    SCOPED_TRACE(planted);
    auto record = stored().at(0);
    record.temporary_worktree_path = planted;
    record.status = "failed";
    ASSERT_TRUE(git::merges::store_merge_operation(data_dir, record));
    const std::string refusal = "error:Tarnwick se negó a limpiar una ruta que no reconoce como propia.";
    EXPECT_EQ(call("cleanup_merge_operation", repo_args(id)), refusal);
    EXPECT_EQ(call("get_pending_merge", Json{{"repoPath", repo}}), refusal);
    EXPECT_EQ(call("abort_merge", repo_args(id)), refusal);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_TRUE(fs::exists(repo + "/a.txt"));
    EXPECT_TRUE(fs::exists(folder + "/a.txt"));
  }
}

TEST_F(PendingMergeTest, ADamagedOperationFileIsReportedAndLeftAsItIs) {
  write_file(merge_file(), "[{\"operationId\":");
  for (const auto& [name, arguments] :
       std::vector<std::pair<std::string, Json>>{{"get_pending_merge", Json{{"repoPath", repo}}},
                                                 {"continue_merge", repo_args()},
                                                 {"abort_merge", repo_args()},
                                                 {"cleanup_merge_operation", repo_args("merge-1")}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(call(name, arguments).rfind("error:El estado de merges pendientes está dañado: ", 0), 0u);
    EXPECT_EQ(read_file(merge_file()), "[{\"operationId\":");
  }
}

TEST(WorktreeListContains, ComparesWholePathsComponentByComponent) {
  const std::string list =
      "worktree /home/ana/repo\nHEAD abc\nbranch refs/heads/main\n\n"
      "worktree /data/merge-worktrees/r/merge-1-2-3\r\nHEAD def\ndetached\n\n";
  struct Case {
    std::string folder;
    bool listed;
  };
  for (const Case& c : {Case{"/home/ana/repo", true}, Case{"/data/merge-worktrees/r/merge-1-2-3", true},
                        Case{"\\data\\merge-worktrees\\r\\merge-1-2-3", true}, Case{"/home/ana/repo/", true},
                        Case{"/home/ana", false}, Case{"/home/ana/repo/x", false}, Case{"home/ana/repo", false},
                        Case{"/data/merge-worktrees/r/merge-1-2", false}, Case{"HEAD abc", false}}) {
    EXPECT_EQ(git::operations::worktree_list_contains(list, c.folder), c.listed) << c.folder;
  }
  const std::string nul_separated = std::string("worktree /a/b\0HEAD x\0\0worktree /a/b c\nd\0", 40);
  EXPECT_TRUE(git::operations::worktree_list_contains(nul_separated, "/a/b c\nd"));
  EXPECT_FALSE(git::operations::worktree_list_contains(nul_separated, "/a/b c"));
  EXPECT_FALSE(git::operations::worktree_list_contains("", "/"));
}

// Every way a recorded merge can become unusable makes it "failed" with its reason, and the
// cleanup then frees the repository, also where Git must first forget a worktree. Where Git can
// no longer tell what it wrote in the worktree, the cleanup keeps all of it aside and names it.
struct Unusable {
  const char* name;
  void (*damage)(const std::string& repo, const std::string& folder);
  const char* detail;
  bool repository_stays;
  bool keeps_everything = false;
};

class UnusableRecordTest : public PendingMergeTest, public ::testing::WithParamInterface<Unusable> {};

TEST_P(UnusableRecordTest, IsFailedWithItsReasonAndCleanupFreesTheRepository) {
  const Unusable& c = GetParam();
  Json op = conflicted_isolated_merge();
  ASSERT_TRUE(op.is_object());
  const std::string folder = op["temporaryWorktreePath"];
  const std::string id = op["operationId"];
  c.damage(repo, folder);

  auto found = pending();
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found.value()["status"], "failed");
  EXPECT_EQ(found.value()["failureDetail"], c.detail);
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].status, "failed");
  EXPECT_EQ(stored()[0].failure_detail, std::optional<std::string>(c.detail));
  // Asking again finds the same.
  EXPECT_EQ(pending().value(), found.value());
  // Continuing an isolated merge that Git no longer keeps is refused.
  EXPECT_EQ(call("continue_merge", repo_args(id)).rfind("error:", 0), 0u);

  const std::string conflicted = fs::exists(folder) ? read_file(folder + "/a.txt") : "";
  const std::string cleaned = call("cleanup_merge_operation", repo_args(id));
  if (c.keeps_everything) {
    const std::string aside = repo + "/.git/tarnwick-apartados/" + id;
    EXPECT_NE(cleaned.find("todos sus archivos se movieron, sin borrarlos, a «" + aside + "» (a.txt)"),
              std::string::npos)
        << cleaned;
    EXPECT_EQ(read_file(aside + "/a.txt"), conflicted);
  } else {
    EXPECT_EQ(cleaned, "ok:null");
  }
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(call("cleanup_merge_operation", repo_args(id)), "error:La operación pendiente ya no existe.");
  if (!c.repository_stays) return;
  EXPECT_FALSE(git_lists(folder));
  EXPECT_EQ(tip("release"), release_before);
  auto again = app.call("merge_branches", args("topic", "release"));
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again.value()["status"], "conflicted");
  EXPECT_NE(again.value()["operation"]["operationId"], id);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, UnusableRecordTest,
    ::testing::Values(Unusable{"WorktreeDeletedByHand",
                               [](const std::string&, const std::string& folder) { fs::remove_all(folder); },
                               "El worktree temporal ya no existe.", true},
                      Unusable{"GitForgotTheWorktree",
                               [](const std::string& repo, const std::string& folder) {
                                 fs::remove_all(repo + "/.git/worktrees/" + fs::path(folder).filename().string());
                               },
                               "Git ya no reconoce el worktree temporal.", true, true},
                      Unusable{"MergeAbortedByHand",
                               [](const std::string&, const std::string& folder) {
                                 git_out(folder, {"merge", "--abort"});
                               },
                               "Git no conserva un merge activo en el worktree temporal.", true},
                      Unusable{"RepositoryMovedAway",
                               [](const std::string& repo, const std::string&) { fs::rename(repo, repo + "-moved"); },
                               "El repositorio original ya no existe.", false}),
    [](const ::testing::TestParamInfo<Unusable>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw::mergetest
