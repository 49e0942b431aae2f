// A merge into the workspace's branch left behind by a killed application while Git ran one of
// the merge's hooks: whatever Git managed before it ended, a continue or an abort gets the user
// out with one merge commit at most, and never reports as undone a merge that stays. Git held
// in the pre-merge-commit hook has staged the merge's result but written no MERGE_HEAD: the
// merge's record explains it, and its abort brings back the start without touching the user's
// own changes.
#include <gtest/gtest.h>

#include <map>

#include "../../support/tree_snapshot.h"
#include "../rebase_operations/killed_rebase_support.h"
#include "git/merge_operations/merge_store.h"
#include "killed_run_support.h"
#include "merge_test_support.h"

namespace tw::mergetest {
namespace {

enum class Ending { Abort, Continue };

struct KilledCase {
  const char* name;
  const char* hook;  // the Git hook that holds Git when the application is killed
  bool with_git;     // Git killed too, rather than let go to finish by itself
  Ending ending;
  bool committed;  // Git wrote the merge commit before it ended, whatever it printed
};

class KilledInPlaceMergeTest : public MergeTest, public ::testing::WithParamInterface<KilledCase> {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    git_out(repo, {"config", "core.hooksPath", hooks});
  }

  bool merging() { return git_status(repo, {"rev-parse", "-q", "--verify", "MERGE_HEAD"}) == 0; }
  std::string parents(const std::string& rev) { return trimmed(git_out(repo, {"log", "-1", "--format=%P", rev})); }

  std::string hooks = dir / "hooks";
};

TEST_P(KilledInPlaceMergeTest, OneMergeCommitAtMostAndAnHonestAnswer) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const KilledCase& c = GetParam();
  const std::string topic = commit_on("topic", {{"t.txt", "t\n"}}, "topic");
  const std::string main_before = commit_files(repo, {{"m.txt", "m\n"}}, "main moves");
  write_file(repo + "/untracked.txt", "mine\n");
  HeldHook hook(hooks, c.hook, dir / "marks");
  hook.arm();

  const pid_t runner = start_invoke_group("merge_branches", args("topic", "main").dump());
  ASSERT_GT(runner, 0);
  ASSERT_TRUE(hook.wait_started());
  ASSERT_TRUE(kill_application(runner, hook, c.with_git));
  // A Git let go either ends the merge or dies once it writes to the application that is gone;
  // both leave the same commit behind.
  const bool left_merging = merging();
  const bool was_committed = tip("main") != main_before;
  ASSERT_EQ(was_committed, c.committed);
  if (!c.with_git) {
    ASSERT_TRUE(was_committed);
  }

  const Json repo_arg = {{"repoPath", repo}, {"operationId", nullptr}};
  const Json answer =
      Json::parse(invoke(c.ending == Ending::Abort ? "abort_merge" : "continue_merge", repo_arg.dump()));

  if (!left_merging) {
    EXPECT_TRUE(answer.contains("error")) << answer.dump();
  } else if (c.committed) {
    // The merge was already made: it is recognised, its leftover state cleared, and said so.
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    EXPECT_EQ(answer["ok"]["status"], "completed") << answer.dump();
    EXPECT_NE(answer["ok"]["output"].get<std::string>().find("ya estaba confirmado"), std::string::npos)
        << answer.dump();
  } else {
    ASSERT_TRUE(answer.contains("ok")) << answer.dump();
    EXPECT_EQ(answer["ok"]["status"], c.ending == Ending::Abort ? "aborted" : "completed") << answer.dump();
  }
  EXPECT_FALSE(merging());
  if (c.committed || c.ending == Ending::Continue) {
    EXPECT_EQ(parents("refs/heads/main"), main_before + " " + topic);
    EXPECT_EQ(git_out(repo, {"show", "refs/heads/main:t.txt"}), "t\n");
  } else {
    EXPECT_EQ(tip("main"), main_before);
  }
  EXPECT_EQ(tip("topic"), topic);
  EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), "?? untracked.txt\n");
  EXPECT_EQ(read_file(repo + "/untracked.txt"), "mine\n");
  auto left = git::merges::load_merge_operations(data_dir);
  ASSERT_TRUE(left) << left.error();
  EXPECT_TRUE(left.value().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kills, KilledInPlaceMergeTest,
    ::testing::Values(
        KilledCase{"KilledAfterTheCommitThenContinue", "post-merge", true, Ending::Continue, true},
        KilledCase{"KilledAfterTheCommitThenAbort", "post-merge", true, Ending::Abort, true},
        KilledCase{"LetGoDuringTheMessageHookThenContinue", "commit-msg", false, Ending::Continue, true},
        KilledCase{"LetGoDuringTheMessageHookThenAbort", "commit-msg", false, Ending::Abort, true},
        KilledCase{"KilledBeforeTheCommitThenContinue", "commit-msg", true, Ending::Continue, false},
        KilledCase{"KilledBeforeTheCommitThenAbort", "commit-msg", true, Ending::Abort, false},
        KilledCase{"LetGoBeforeItWritesMergeStateThenContinue", "pre-merge-commit", false, Ending::Continue, true},
        KilledCase{"LetGoBeforeItWritesMergeStateThenAbort", "pre-merge-commit", false, Ending::Abort, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Git held in the pre-merge-commit hook has written the merge's result into the index and the
// work tree, and no MERGE_HEAD yet. The user had an unstaged change of their own and an
// untracked file before the merge began. Both commands that merge into the workspace's branch
// record it while their Git runs: the merge of the merge dialog and the plain merge.
class StrandedInPlaceMergeTest : public MergeTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // The merge of "topic" into "main" as the parameter's command is called with.
  Json start_args() {
    if (std::string(GetParam()) == "merge_branch") return Json{{"repoPath", repo}, {"sourceBranch", "topic"}};
    return args("topic", "main");
  }

  void SetUp() override {
    MergeTest::SetUp();
    git_out(repo, {"config", "core.hooksPath", hooks});
    topic = commit_on("topic", {{"t.txt", "t\n"}}, "topic");
    main_before = commit_files(repo, {{"m.txt", "m\n"}}, "main moves");
    write_file(repo + "/a.txt", kEdited);
    write_file(repo + "/untracked.txt", kUntracked);
  }

  // Starts the merge of "topic" into "main" in an application of its own and kills that
  // application while Git waits in its pre-merge-commit hook.
  void kill_while_git_waits(const rebasetest::CountedHook& hook) {
    hook.arm();
    const pid_t runner = start_invoke_group(GetParam(), start_args().dump());
    ASSERT_GT(runner, 0);
    ASSERT_TRUE(hook.wait_started());
    ASSERT_TRUE(rebasetest::kill_runner(runner));
  }

  bool merging() { return git_status(repo, {"rev-parse", "-q", "--verify", "MERGE_HEAD"}) == 0; }
  std::string staged() { return git_out(repo, {"diff", "--cached", "--name-only"}); }
  std::vector<git::merges::MergeOperation> records() {
    auto stored = git::merges::load_merge_operations(data_dir);
    EXPECT_TRUE(stored) << stored.error();
    return stored ? stored.value() : std::vector<git::merges::MergeOperation>{};
  }
  Json repo_arg() const { return Json{{"repoPath", repo}}; }

  // The user's own files, byte for byte as before the merge.
  void expect_user_files_kept() {
    EXPECT_EQ(read_file(repo + "/a.txt"), kEdited);
    EXPECT_EQ(read_file(repo + "/untracked.txt"), kUntracked);
  }

  static constexpr const char* kEdited = "one\nmine, not staged\nthree\n";
  static constexpr const char* kUntracked = "my own notes\n";
  static constexpr const char* kStranded =
      "El merge se detuvo antes de crear su commit y dejó su resultado preparado en el índice. Aborta el merge para "
      "volver al punto de partida; tus cambios sin preparar y tus archivos sin seguimiento se conservan. O limpia la "
      "operación para terminarla dejando el índice y tus archivos tal como están.";
  std::string hooks = dir / "hooks";
  std::string topic, main_before;
};

TEST_P(StrandedInPlaceMergeTest, GitKilledTooLeavesAMergeTheWindowCanAbortToTheStart) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  rebasetest::CountedHook hook(hooks, "pre-merge-commit", dir / "marks");
  ASSERT_NO_FATAL_FAILURE(kill_while_git_waits(hook));
  hook.kill_git();
  ASSERT_TRUE(hook.wait_git_gone());
  // What Git left: the merge's result staged, nothing of Git's own to explain it.
  ASSERT_FALSE(merging());
  ASSERT_EQ(tip("main"), main_before);
  ASSERT_EQ(staged(), "t.txt\n");

  auto pending = app.call("get_pending_merge", repo_arg());
  ASSERT_TRUE(pending) << pending.error();
  ASSERT_TRUE(pending.value().is_object()) << pending.value().dump();
  EXPECT_EQ(pending.value()["status"], "failed") << pending.value().dump();
  EXPECT_EQ(pending.value()["isolated"], false);
  EXPECT_EQ(pending.value()["sourceBranch"], "topic");
  EXPECT_EQ(pending.value()["targetBranch"], "main");
  EXPECT_EQ(pending.value()["targetHeadBefore"], main_before);
  EXPECT_EQ(pending.value()["failureDetail"], kStranded);
  const Json id = pending.value()["operationId"];

  // No continue (Git keeps no merge to commit), no new merge over it: each says to abort, and
  // nothing changes.
  const Json with_id = {{"repoPath", repo}, {"operationId", id}};
  const std::vector<std::pair<const char*, Json>> refused = {
      {"continue_merge", with_id},
      {"merge_branches", args("topic", "main")},
      {"merge_branch", Json{{"repoPath", repo}, {"sourceBranch", "topic"}}}};
  for (const auto& [name, arguments] : refused) {
    auto answer = app.call(name, arguments);
    ASSERT_FALSE(answer) << name << ": " << answer.value().dump();
    EXPECT_EQ(answer.error_kind(), ErrKind::Validation) << name << ": " << answer.error();
    EXPECT_NE(answer.error().find("Aborta el merge para volver al punto de partida"), std::string::npos)
        << name << ": " << answer.error();
  }
  EXPECT_EQ(staged(), "t.txt\n");
  ASSERT_EQ(records().size(), 1U);

  auto aborted = app.call("abort_merge", with_id);
  ASSERT_TRUE(aborted) << aborted.error();
  EXPECT_EQ(aborted.value()["status"], "aborted") << aborted.value().dump();
  EXPECT_FALSE(merging());
  EXPECT_EQ(tip("main"), main_before);
  EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/main");
  EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), " M a.txt\n?? untracked.txt\n");
  EXPECT_FALSE(fs::exists(repo + "/t.txt"));
  expect_user_files_kept();
  EXPECT_TRUE(records().empty());
  auto settled = app.call("get_pending_merge", repo_arg());
  ASSERT_TRUE(settled) << settled.error();
  EXPECT_TRUE(settled.value().is_null()) << settled.value().dump();

  // The merge can be made again from the start.
  auto again = app.call(GetParam(), start_args());
  ASSERT_TRUE(again) << again.error();
  if (std::string(GetParam()) == "merge_branches") {
    EXPECT_EQ(again.value()["status"], "completed") << again.value().dump();
  }
  EXPECT_EQ(trimmed(git_out(repo, {"log", "-1", "--format=%P", "refs/heads/main"})), main_before + " " + topic);
  EXPECT_EQ(git_out(repo, {"show", "refs/heads/main:t.txt"}), "t\n");
  expect_user_files_kept();
  EXPECT_TRUE(records().empty());
}

// After the kill the user goes on with their own work and stages it, instead of the merge's
// result or beside it. The record no longer explains the index: it is dropped, nothing offers
// an abort, and no way out resets a byte of what the user staged or wrote.
TEST_P(StrandedInPlaceMergeTest, WorkTheUserStagedAfterTheKillIsNeverReset) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  struct Row {
    const char* what;
    bool reset_first;  // the user first runs `git reset --hard`
    std::vector<std::pair<std::string, std::string>> staged;
  };
  const Row rows[] = {
      {"reset, then work of their own staged",
       true,
       {{"a.txt", "one\nstaged by the user\nthree\n"}, {"mine.txt", "mine\n"}}},
      {"work of their own staged beside the merge's result",
       false,
       {{"a.txt", "one\nstaged beside\nthree\n"}, {"mine.txt", "mine\n"}}},
      {"a change of their own staged over a file the merge staged", false, {{"t.txt", "t, changed by the user\n"}}},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    git_out(repo, {"reset", "-q", "--hard", main_before});
    fs::remove(repo + "/mine.txt");
    write_file(repo + "/a.txt", kEdited);
    write_file(repo + "/untracked.txt", kUntracked);
    rebasetest::CountedHook hook(hooks, "pre-merge-commit", dir / ("marks-" + std::to_string(++n)));
    ASSERT_NO_FATAL_FAILURE(kill_while_git_waits(hook));
    hook.kill_git();
    ASSERT_TRUE(hook.wait_git_gone());
    ASSERT_EQ(staged(), "t.txt\n");
    ASSERT_EQ(records().size(), 1U);

    if (row.reset_first) git_out(repo, {"reset", "-q", "--hard"});
    for (const auto& [path, bytes] : row.staged) {
      write_file(repo + "/" + path, bytes);
      git_out(repo, {"add", "--", path});
    }
    const std::string index = git_out(repo, {"ls-files", "-s"});
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(repo))
      if (entry.is_regular_file()) files[entry.path().filename().string()] = read_file(entry.path());

    auto pending = app.call("get_pending_merge", repo_arg());
    ASSERT_TRUE(pending) << pending.error();
    EXPECT_TRUE(pending.value().is_null()) << pending.value().dump();
    EXPECT_TRUE(records().empty());
    // What the window would offer, had the check answered the record: nothing is reset.
    auto aborted = app.call("abort_merge", Json{{"repoPath", repo}, {"operationId", nullptr}});
    EXPECT_FALSE(aborted) << aborted.value().dump();
    if (!aborted) {
      EXPECT_EQ(aborted.error(), "No hay un merge pendiente para abortar.");
    }

    EXPECT_EQ(git_out(repo, {"ls-files", "-s"}), index);
    std::map<std::string, std::string> after;
    for (const auto& entry : fs::directory_iterator(repo))
      if (entry.is_regular_file()) after[entry.path().filename().string()] = read_file(entry.path());
    EXPECT_EQ(after, files);
    EXPECT_EQ(tip("main"), main_before);
    EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/main");
  }
}

// After the kill the user edits, without staging it, a file the merge's result changed. Git's
// reset would refuse over that edit: the abort says so in the user's words, naming the file, with
// nothing changed, and points at the clean-up, which ends the merge keeping the index and every
// file exactly as they are.
TEST_P(StrandedInPlaceMergeTest, AnEditOfAFileTheResultChangedLeavesTheCleanupThatKeepsEverything) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  rebasetest::CountedHook hook(hooks, "pre-merge-commit", dir / "marks");
  ASSERT_NO_FATAL_FAILURE(kill_while_git_waits(hook));
  hook.kill_git();
  ASSERT_TRUE(hook.wait_git_gone());
  ASSERT_EQ(staged(), "t.txt\n");
  write_file(repo + "/t.txt", "t, edited by the user\n");
  auto pending = app.call("get_pending_merge", repo_arg());
  ASSERT_TRUE(pending) << pending.error();
  ASSERT_EQ(pending.value()["status"], "failed") << pending.value().dump();
  const Json with_id = {{"repoPath", repo}, {"operationId", pending.value()["operationId"]}};
  const std::string index = git_out(repo, {"ls-files", "-s"});
  const auto files = testsupport::tree_snapshot(repo);

  auto aborted = app.call("abort_merge", with_id);
  ASSERT_FALSE(aborted) << aborted.value().dump();
  EXPECT_EQ(aborted.error_kind(), ErrKind::WouldOverwrite);
  EXPECT_EQ(aborted.error(),
            "No se puede abortar el merge sin perder lo que cambiaste en «t.txt» después de que se preparara. Guarda "
            "esos cambios en otro sitio (por ejemplo, en un stash) y vuelve a abortar, o limpia la operación para "
            "terminarla dejando el índice y tus archivos tal como están.");
  EXPECT_TRUE(testsupport::tree_snapshot(repo) == files) << "the refusal changed something";
  ASSERT_EQ(records().size(), 1U);

  auto cleaned = app.call("cleanup_merge_operation", with_id);
  ASSERT_TRUE(cleaned) << cleaned.error();
  EXPECT_TRUE(records().empty());
  EXPECT_EQ(git_out(repo, {"ls-files", "-s"}), index);
  EXPECT_TRUE(testsupport::tree_snapshot(repo) == files) << "the clean-up changed something";
  EXPECT_EQ(read_file(repo + "/t.txt"), "t, edited by the user\n");
  expect_user_files_kept();
  EXPECT_EQ(tip("main"), main_before);
  EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/main");
  auto settled = app.call("get_pending_merge", repo_arg());
  ASSERT_TRUE(settled) << settled.error();
  EXPECT_TRUE(settled.value().is_null()) << settled.value().dump();
}

TEST_P(StrandedInPlaceMergeTest, WhileGitStillWaitsNothingStartsGitThenItsMergeStands) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  rebasetest::CountedHook hook(hooks, "pre-merge-commit", dir / "marks");
  ASSERT_NO_FATAL_FAILURE(kill_while_git_waits(hook));

  auto pending = app.call("get_pending_merge", repo_arg());
  ASSERT_TRUE(pending) << pending.error();
  ASSERT_TRUE(pending.value().is_object()) << pending.value().dump();
  EXPECT_EQ(pending.value()["status"], "waiting") << pending.value().dump();
  const Json with_id = {{"repoPath", repo}, {"operationId", pending.value()["operationId"]}};
  const auto before = records();
  const std::vector<std::pair<const char*, Json>> refused = {{"continue_merge", with_id},
                                                             {"abort_merge", with_id},
                                                             {"cleanup_merge_operation", with_id},
                                                             {"merge_branches", args("topic", "main")},
                                                             {"merge_branch", start_args()}};
  for (const auto& [name, arguments] : refused) {
    auto answer = app.call(name, arguments);
    ASSERT_FALSE(answer) << name << ": " << answer.value().dump();
    EXPECT_EQ(answer.error_kind(), ErrKind::Locked) << name << ": " << answer.error();
  }
  EXPECT_EQ(records(), before);
  EXPECT_EQ(tip("main"), main_before);

  // Let go, Git makes its merge commit: the record has nothing left to say.
  hook.let_go();
  ASSERT_TRUE(hook.wait_git_gone());
  EXPECT_EQ(trimmed(git_out(repo, {"log", "-1", "--format=%P", "refs/heads/main"})), main_before + " " + topic);
  auto settled = app.call("get_pending_merge", repo_arg());
  ASSERT_TRUE(settled) << settled.error();
  EXPECT_TRUE(settled.value().is_null()) << settled.value().dump();
  EXPECT_TRUE(records().empty());
  expect_user_files_kept();
}

INSTANTIATE_TEST_SUITE_P(Starts, StrandedInPlaceMergeTest, ::testing::Values("merge_branches", "merge_branch"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace tw::mergetest
