// Merges through the real commands: in place in the workspace, isolated in a temporary
// worktree that never touches the user's files, index or branch, their records, answers and
// diagnostic lines, and the refusals before anything changes.
#include <gtest/gtest.h>

#include <regex>

#include "app/headless_app.h"
#include "git/merge_operations/merge_coordinator.h"
#include "git/merge_operations/merge_store.h"
#include "git/operation_files.h"
#include "merge_test_support.h"

namespace tw::mergetest {
namespace {

class MergeRunTest : public MergeTest {
 protected:
  Result<Json> merge(const std::string& source, const std::string& target, const Json& strategy = nullptr) {
    Json a = args(source, target);
    a["strategy"] = strategy;
    return app.call("merge_branches", a);
  }
  std::vector<std::string> worktree_folders() {
    std::vector<std::string> out;
    std::string list = git_out(repo, {"worktree", "list", "--porcelain"});
    std::regex line("worktree ([^\n]*)");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), line); it != std::sregex_iterator(); ++it)
      out.push_back((*it)[1]);
    return out;
  }
  std::string parents(const std::string& rev) { return trimmed(git_out(repo, {"log", "-1", "--format=%P", rev})); }
  std::string subject(const std::string& rev) { return trimmed(git_out(repo, {"log", "-1", "--format=%s", rev})); }
  std::string merge_worktrees() const { return data_dir + "/merge-worktrees/" + git::repository_id(repo); }

  // Uncommitted work of every kind in the workspace: an edited file, a staged new file, a
  // staged-then-edited file and an untracked one.
  void leave_uncommitted_edits() {
    write_file(repo + "/a.txt", "one\ntwo (edited, not staged)\nthree\n");
    write_file(repo + "/staged.txt", "staged\n");
    git_out(repo, {"add", "staged.txt"});
    write_file(repo + "/staged.txt", "staged\nthen edited\n");
    write_file(repo + "/untracked.txt", "mine\n");
  }
};

TEST_F(MergeRunTest, IsolatedMergeAdvancesTheTargetAndNeverTouchesTheWorkspace) {
  const std::string topic = commit_on("topic", {{"t.txt", "t\n"}}, "topic");
  const std::string release_before = commit_on("release", {{"r.txt", "r\n"}}, "release");
  leave_uncommitted_edits();
  const std::string before = whole_state(repo);
  const std::string head_before = head(repo);

  ::testing::internal::CaptureStderr();
  auto answer = merge("topic", "release");
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(answer) << answer.error();
  const Json& result = answer.value();
  EXPECT_EQ(result["status"], "completed");
  EXPECT_NE(result["output"].get<std::string>().find("Merge made by"), std::string::npos) << result["output"];
  const Json& op = result["operation"];
  const std::string id = op["operationId"];
  EXPECT_TRUE(std::regex_match(id, std::regex("merge-[0-9]+-[0-9]+-[0-9]+")));
  EXPECT_EQ(op["repositoryId"], git::repository_id(repo));
  EXPECT_EQ(op["repositoryPath"], repo);
  EXPECT_EQ(op["originalWorkspaceBranch"], "main");
  EXPECT_EQ(op["targetHeadBefore"], release_before);
  EXPECT_EQ(op["temporaryWorktreePath"], merge_worktrees() + "/" + id);
  EXPECT_EQ(op["isolated"], true);
  EXPECT_EQ(op["status"], "completed");
  EXPECT_TRUE(op["failureDetail"].is_null());

  // The target holds a merge commit of both branches, with Git's usual message.
  EXPECT_EQ(parents("release"), release_before + " " + topic);
  EXPECT_EQ(subject("release"), "Merge branch 'topic' into release");
  // The workspace: same branch, commit, index, files and untracked files.
  EXPECT_EQ(whole_state(repo), before);
  EXPECT_EQ(head(repo), head_before);
  EXPECT_EQ(trimmed(git_out(repo, {"branch", "--show-current"})), "main");
  EXPECT_EQ(read_file(repo + "/untracked.txt"), "mine\n");
  // The temporary worktree and the record are gone; the per-repository folder stays.
  EXPECT_EQ(worktree_folders(), std::vector<std::string>{repo});
  EXPECT_FALSE(fs::exists(merge_worktrees() + "/" + id));
  EXPECT_TRUE(fs::is_directory(merge_worktrees()));
  EXPECT_EQ(read_file(merge_file()), "[]");

  const std::string prefix = "[mosslantern][merge] operation=" + id + " source=topic target=release ";
  EXPECT_EQ(diagnostics, prefix + "status=preparing event=prepare detail=creating isolated worktree\n" + prefix +
                             "status=merging event=worktree-created detail=" + merge_worktrees() + "/" + id + "\n" +
                             prefix + "status=completed event=merge-finished detail=exit=0\n" + prefix +
                             "status=completed event=cleanup detail=worktree removed and pruned\n");
}

TEST_F(MergeRunTest, IsolatedConflictKeepsTheWorktreeAndTheRecordAndBlocksNewMerges) {
  commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic");
  const std::string release_before = commit_on("release", {{"a.txt", "one\nRELEASE\nthree\n"}}, "release");
  commit_on("other", {{"o.txt", "o\n"}}, "other");
  leave_uncommitted_edits();
  const std::string before = whole_state(repo);

  ::testing::internal::CaptureStderr();
  auto answer = merge("topic", "release", "no-ff");
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(answer) << answer.error();
  const Json& result = answer.value();
  EXPECT_EQ(result["status"], "conflicted");
  const std::string git_message = result["output"];
  EXPECT_NE(git_message.find("CONFLICT"), std::string::npos) << git_message;
  const Json& op = result["operation"];
  EXPECT_EQ(op["status"], "conflicted");
  EXPECT_EQ(op["failureDetail"], git_message);
  const std::string folder = op["temporaryWorktreePath"];
  EXPECT_NE(diagnostics.find("status=conflicted event=merge-conflicted detail=Git retained MERGE_HEAD\n"),
            std::string::npos)
      << diagnostics;

  // Kept for later: the worktree with Git's merge state, the stored record.
  EXPECT_EQ(git_status(folder, {"rev-parse", "-q", "--verify", "MERGE_HEAD"}), 0);
  auto stored = git::merges::load_merge_operations(data_dir);
  ASSERT_TRUE(stored) << stored.error();
  ASSERT_EQ(stored.value().size(), 1u);
  EXPECT_EQ(git::merges::to_json(stored.value()[0]), op);
  EXPECT_EQ(tip("release"), release_before);
  EXPECT_EQ(whole_state(repo), before);

  // Any new merge of the repository waits for that one, in place or isolated.
  for (const auto& [source, target] :
       std::vector<std::pair<std::string, std::string>>{{"other", "main"}, {"other", "topic"}}) {
    auto refused = merge(source, target);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Ya existe un merge aislado pendiente en este repositorio.");
  }
  auto ff = app.call("fast_forward_branch", args("other", "main"));
  ASSERT_FALSE(ff);
  EXPECT_EQ(ff.error(), "Ya existe un merge aislado pendiente en este repositorio.");
  // The pending merge holds its branches for the branch commands.
  auto uses = git::merges::pending_merge_uses_branch(data_dir, repo, {"release"});
  ASSERT_TRUE(uses);
  EXPECT_TRUE(uses.value());
}

TEST_F(MergeRunTest, InPlaceMergesAreNeverRecorded) {
  commit_on("ahead", {{"b.txt", "b\n"}}, "ahead");
  auto fast = merge("ahead", "main");
  ASSERT_TRUE(fast) << fast.error();
  EXPECT_EQ(fast.value()["status"], "completed");
  EXPECT_NE(fast.value()["output"].get<std::string>().find("Fast-forward"), std::string::npos);
  EXPECT_EQ(fast.value()["operation"]["isolated"], false);
  EXPECT_TRUE(fast.value()["operation"]["temporaryWorktreePath"].is_null());
  EXPECT_EQ(tip("main"), tip("ahead"));

  commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic");
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main");
  auto conflicted = merge("topic", "main");
  ASSERT_TRUE(conflicted) << conflicted.error();
  EXPECT_EQ(conflicted.value()["status"], "conflicted");
  EXPECT_EQ(conflicted.value()["operation"]["status"], "conflicted");
  EXPECT_TRUE(conflicted.value()["operation"]["failureDetail"].is_null());
  EXPECT_NE(conflicted.value()["output"].get<std::string>().find("CONFLICT"), std::string::npos);
  EXPECT_EQ(git_status(repo, {"rev-parse", "-q", "--verify", "MERGE_HEAD"}), 0);
  EXPECT_FALSE(merge_file_exists());
  // Git's own merge state now blocks the next one.
  auto blocked = merge("ahead", "main");
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error(), "Ya hay un merge pendiente. Resuélvelo o abórtalo antes de analizar otro merge.");
}

TEST_F(MergeRunTest, InPlaceMergeRefusedByLocalChangesIsAnError) {
  commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic");
  commit_files(repo, {{"b.txt", "b\n"}}, "main");
  write_file(repo + "/a.txt", "mine\n");
  auto refused = merge("topic", "main");
  ASSERT_FALSE(refused);
  EXPECT_EQ(
      refused.error(),
      "Git se detuvo para no perder tus cambios sin commit en «a.txt». Haz un commit con esos cambios o guárdalos "
      "en un stash, y vuelve a intentarlo.");
  EXPECT_NE(refused.err().detail.find("would be overwritten"), std::string::npos) << refused.err().detail;
  EXPECT_EQ(read_file(repo + "/a.txt"), "mine\n");
  EXPECT_NE(git_status(repo, {"rev-parse", "-q", "--verify", "MERGE_HEAD"}), 0);
}

// Each strategy names its fast-forward rule, whatever the user configured.
TEST_F(MergeRunTest, StrategiesWinOverTheUsersMergeSettings) {
  git_out(repo, {"config", "merge.ff", "false"});
  git_out(repo, {"config", "branch.release.mergeOptions", "--no-ff"});
  git_out(repo, {"branch", "release"});
  const std::string ahead = commit_on("ahead", {{"b.txt", "b\n"}}, "ahead");
  auto in_place = merge("ahead", "main", "automatic");
  ASSERT_TRUE(in_place) << in_place.error();
  EXPECT_EQ(tip("main"), ahead);
  auto isolated = merge("ahead", "release", "ff-only");
  ASSERT_TRUE(isolated) << isolated.error();
  EXPECT_EQ(tip("release"), ahead);

  git_out(repo, {"config", "merge.ff", "only"});
  const std::string more = commit_on("more", {{"c.txt", "c\n"}}, "more");
  auto no_ff = merge("more", "release", "no-ff");
  ASSERT_TRUE(no_ff) << no_ff.error();
  EXPECT_EQ(parents("release"), ahead + " " + more);
  EXPECT_EQ(subject("release"), "Merge branch 'more' into release");
}

TEST_F(MergeRunTest, SourceNamedLikeATagIsMergedAsTheBranch) {
  const std::string branch_tip = commit_on("twin", {{"b.txt", "b\n"}}, "twin branch");
  git_out(repo, {"tag", "twin", "HEAD"});  // the first commit
  git_out(repo, {"branch", "release"});
  auto isolated = merge("twin", "release");
  ASSERT_TRUE(isolated) << isolated.error();
  EXPECT_EQ(tip("release"), branch_tip);
  auto in_place = merge("twin", "main");
  ASSERT_TRUE(in_place) << in_place.error();
  EXPECT_EQ(tip("main"), branch_tip);
}

TEST_F(MergeRunTest, UnrelatedHistoriesFailWithGitsMessageAndLeaveNothingBehind) {
  git_out(repo, {"checkout", "-q", "--orphan", "island"});
  git_out(repo, {"rm", "-q", "-rf", "."});
  commit_files(repo, {{"i.txt", "i\n"}}, "island");
  git_out(repo, {"checkout", "-q", "main"});
  git_out(repo, {"branch", "release"});
  auto answer = merge("island", "release");
  ASSERT_FALSE(answer);
  EXPECT_NE(answer.error().find("refusing to merge unrelated histories"), std::string::npos) << answer.error();
  EXPECT_EQ(worktree_folders(), std::vector<std::string>{repo});
  EXPECT_EQ(read_file(merge_file()), "[]");
}

TEST_F(MergeRunTest, FastForwardBranchCommand) {
  git_out(repo, {"branch", "release"});
  commit_files(repo, {{"m.txt", "m\n"}}, "main");
  auto advanced = app.call("fast_forward_branch", args("main", "release"));
  ASSERT_TRUE(advanced) << advanced.error();
  EXPECT_EQ(advanced.value()["status"], "completed");
  EXPECT_EQ(advanced.value()["operation"]["isolated"], true);
  EXPECT_EQ(tip("release"), tip("main"));
  EXPECT_EQ(read_file(merge_file()), "[]");

  auto up_to_date = app.call("fast_forward_branch", args("main", "release"));
  ASSERT_FALSE(up_to_date);
  EXPECT_EQ(up_to_date.error(), "«release» ya está actualizada con «main».");
  commit_on("release", {{"r.txt", "r\n"}}, "release");
  commit_files(repo, {{"n.txt", "n\n"}}, "main 2");
  const std::string release_before = tip("release");
  auto diverged = app.call("fast_forward_branch", args("main", "release"));
  ASSERT_FALSE(diverged);
  EXPECT_EQ(diverged.error(), "No se puede avanzar «release» hasta «main» porque ambas ramas tienen commits propios.");
  EXPECT_EQ(diverged.err().kind, ErrKind::Diverged);
  auto diverged_merge = merge("main", "release", "ff-only");
  ASSERT_FALSE(diverged_merge);
  EXPECT_EQ(diverged_merge.error(), diverged.error());
  EXPECT_EQ(tip("release"), release_before);
}

TEST_F(MergeRunTest, NothingToIntegrateIsRefused) {
  git_out(repo, {"branch", "old"});
  commit_files(repo, {{"m.txt", "m\n"}}, "main");
  auto answer = merge("old", "main");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "No hay cambios nuevos que fusionar.");
}

TEST_F(MergeRunTest, AMissingIdentityStopsOnlyMergesThatWriteACommit) {
  git_out(repo, {"config", "--unset", "user.name"});
  git_out(repo, {"config", "--unset", "user.email"});
  use_hostile_global_config();  // the settings without an identity
  commit_on("topic", {{"t.txt", "t\n"}}, "topic");
  commit_on("diverged", {{"d.txt", "d\n"}}, "diverged");
  commit_files(repo, {{"m.txt", "m\n"}}, "main");
  git_out(repo, {"branch", "behind", "HEAD~1"});
  auto refused = merge("topic", "main");
  ASSERT_FALSE(refused);
  auto identity = app.call("merge_branch", Json{{"repoPath", repo}, {"sourceBranch", "topic"}});
  ASSERT_FALSE(identity);
  EXPECT_EQ(refused.error(), identity.error());
  EXPECT_FALSE(merge_file_exists());
  // A fast-forward writes no commit and needs no identity.
  auto ff = merge("main", "behind");
  ASSERT_TRUE(ff) << ff.error();
  EXPECT_EQ(tip("behind"), tip("main"));
}

TEST_F(MergeRunTest, MergeBranchMergesIntoTheWorkspaceBranch) {
  commit_on("topic", {{"t.txt", "t\n"}}, "topic");
  commit_files(repo, {{"m.txt", "m\n"}}, "main");
  auto merged = app.call("merge_branch", Json{{"repoPath", repo}, {"sourceBranch", "topic"}});
  ASSERT_TRUE(merged) << merged.error();
  EXPECT_TRUE(merged.value().is_string());
  EXPECT_EQ(subject("main"), "Merge branch 'topic'");
  auto same = app.call("merge_branch", Json{{"repoPath", repo}, {"sourceBranch", "main"}});
  ASSERT_FALSE(same);
  EXPECT_EQ(same.error(), "La rama origen debe ser distinta de la rama actual.");
  auto missing = app.call("merge_branch", Json{{"repoPath", repo}, {"sourceBranch", "ghost"}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "La rama local «ghost» no existe.");
  EXPECT_FALSE(merge_file_exists());
}

TEST_F(MergeRunTest, AFailedWorktreeAddIsRecordedAsFailed) {
  commit_on("topic", {{"t.txt", "t\n"}}, "topic");
  git_out(repo, {"branch", "release"});
  wttest::FailingGit failing(env, dir / "bin", {"add"});
  auto answer = merge("topic", "release");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "No se pudo preparar el merge aislado. fatal: simulated failure of add");
  auto stored = git::merges::load_merge_operations(data_dir);
  ASSERT_TRUE(stored) << stored.error();
  ASSERT_EQ(stored.value().size(), 1u);
  EXPECT_EQ(stored.value()[0].status, "failed");
  EXPECT_EQ(stored.value()[0].failure_detail, "fatal: simulated failure of add");
  EXPECT_EQ(tip("release"), tip("main"));
}

TEST_F(MergeRunTest, AnUnpreparableWorktreeFolderLeavesThePreparingRecord) {
  commit_on("topic", {{"t.txt", "t\n"}}, "topic");
  git_out(repo, {"branch", "release"});
  write_file(merge_worktrees(), "a file where the folder goes");
  auto answer = merge("topic", "release");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().rfind("No se pudo preparar el directorio del merge: ", 0), 0u) << answer.error();
  auto stored = git::merges::load_merge_operations(data_dir);
  ASSERT_TRUE(stored) << stored.error();
  ASSERT_EQ(stored.value().size(), 1u);
  EXPECT_EQ(stored.value()[0].status, "preparing");
}

TEST_F(MergeRunTest, ADamagedOperationFileStopsTheMergeAndStaysAsItIs) {
  commit_on("topic", {{"t.txt", "t\n"}}, "topic");
  git_out(repo, {"branch", "release"});
  write_file(merge_file(), "[{\"operationId\": ");
  const std::string release_before = tip("release");
  auto answer = merge("topic", "release");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().rfind("El estado de merges pendientes está dañado: ", 0), 0u) << answer.error();
  EXPECT_EQ(read_file(merge_file()), "[{\"operationId\": ");
  EXPECT_EQ(tip("release"), release_before);
  EXPECT_EQ(worktree_folders(), std::vector<std::string>{repo});
}

TEST_F(MergeRunTest, ABrokenCoordinatorLockRefusesMergeCommands) {
  commit_on("topic", {{"t.txt", "t\n"}}, "topic");
  auto& coordinator = *app.states().find<MergeCoordinator>();
  try {
    auto held = coordinator.lock();
    throw std::runtime_error("fault while holding the lock");
  } catch (const std::runtime_error&) {
  }
  auto merged = merge("topic", "main");
  ASSERT_FALSE(merged);
  EXPECT_EQ(merged.error(), "No se pudo bloquear el coordinador de merges.");
  auto ff = app.call("fast_forward_branch", args("topic", "main"));
  ASSERT_FALSE(ff);
  EXPECT_EQ(ff.error(), "No se pudo bloquear el coordinador de merges.");
  EXPECT_EQ(tip("main"), head(repo));
  EXPECT_NE(tip("main"), tip("topic"));
  // The previews take no lock.
  EXPECT_TRUE(app.call("preview_merge", args("topic", "main")));
}

}  // namespace
}  // namespace tw::mergetest

namespace tw::mergetest {
namespace {

// Puts a "git" first on PATH that moves `branch` to `commit` just before a worktree is added,
// as another program could between the merge's start and its checkout.
void move_branch_when_worktree_added(wttest::ScopedEnv& env, const std::string& folder, const std::string& branch,
                                     const std::string& commit) {
  const std::string real = platform::find_git_executable();
  std::string script = "#!/bin/sh\ncase \" $* \" in *\" worktree add \"*) '" + real + "' update-ref refs/heads/" +
                       branch + " " + commit + ";; esac\nexec '" + real + "' \"$@\"\n";
  fs::create_directories(folder);
  write_file(folder + "/git", script);
  ::chmod((folder + "/git").c_str(), 0755);
  const char* path = ::getenv("PATH");
  env.set("PATH", folder + ":" + (path ? path : "/usr/bin:/bin"));
}

TEST_F(MergeRunTest, ATargetMovedWhilePreparingIsRefusedAndCleanedUp) {
  commit_on("topic", {{"t.txt", "t\n"}}, "topic");
  git_out(repo, {"branch", "release"});
  const std::string elsewhere = commit_on("side", {{"s.txt", "s\n"}}, "side");
  move_branch_when_worktree_added(env, dir / "bin", "release", elsewhere);
  auto answer = merge("topic", "release");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "La rama destino cambió mientras se preparaba el merge. Vuelve a intentarlo.");
  EXPECT_EQ(tip("release"), elsewhere);
  EXPECT_EQ(worktree_folders(), std::vector<std::string>{repo});
  EXPECT_EQ(read_file(merge_file()), "[]");
}

}  // namespace
}  // namespace tw::mergetest

namespace tw::mergetest {
namespace {

TEST_F(MergeRunTest, FastForwardOfTheWorkspaceBranchRunsInPlace) {
  const std::string ahead = commit_on("ahead", {{"b.txt", "b\n"}}, "ahead");
  auto answer = app.call("fast_forward_branch", args("ahead", "main"));
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer.value()["status"], "completed");
  EXPECT_EQ(answer.value()["operation"]["isolated"], false);
  EXPECT_EQ(head(repo), ahead);
  EXPECT_EQ(read_file(repo + "/b.txt"), "b\n");
  EXPECT_FALSE(merge_file_exists());
}

// A repository and a data folder whose paths hold spaces and letters outside ASCII.
TEST_F(MergeRunTest, IsolatedMergeWithNonAsciiPaths) {
  const std::string odd_repo = dir / "Código de canción";
  init_with_identity(odd_repo);
  commit_files(odd_repo, {{"ñ.txt", "uno\n"}}, "first");
  git_out(odd_repo, {"branch", "versión"});
  commit_files(odd_repo, {{"ñ.txt", "dos\n"}}, "second");
  env.set("XDG_DATA_HOME", dir / "datos de Ángel");
  Json a = {{"repoPath", odd_repo}, {"sourceBranch", "main"}, {"targetBranch", "versión"}, {"strategy", "no-ff"}};
  auto answer = app.call("merge_branches", a);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer.value()["status"], "completed");
  const std::string folder = answer.value()["operation"]["temporaryWorktreePath"];
  EXPECT_EQ(folder.rfind(dir / "datos de Ángel/com.mosslantern.app/merge-worktrees/", 0), 0u) << folder;
  EXPECT_EQ(trimmed(git_out(odd_repo, {"log", "-1", "--format=%s", "refs/heads/versión"})),
            "Merge branch 'main' into versión");
  EXPECT_EQ(trimmed(git_out(odd_repo, {"show", "refs/heads/versión:ñ.txt"})), "dos");
  EXPECT_EQ(read_file(dir / "datos de Ángel/com.mosslantern.app/merge-operations.json"), "[]");
  EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace tw::mergetest
