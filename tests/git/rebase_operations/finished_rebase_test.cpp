// A rebase whose Git is killed at its very end, while its post-rewrite hook runs: the branch is
// rewritten, but Git's rebase state is left. A new process of the application recognises the
// finished rebase whatever the user asks (the pending check, continue, abort, cleanup): it
// removes what Git left, says so, never reports an abort and never undoes the rewrite.
#include <gtest/gtest.h>

#include "../../support/tree_snapshot.h"
#include "killed_rebase_support.h"
#include "rebase_test_support.h"

namespace tw::rebasetest {
namespace {

enum class Ending { Check, Continue, Skip, Abort, Cleanup };

const char* const finished_text =
    "El rebase de «topic» ya había terminado: la rama ya estaba reescrita y solo faltaba quitar el estado que Git dejó "
    "pendiente, que se quitó.";

struct FinishedCase {
  const char* name;
  bool isolated;
  Ending ending;
};

class FinishedRebaseTest : public RebaseTest, public ::testing::WithParamInterface<FinishedCase> {
 protected:
  void SetUp() override {
    RebaseTest::SetUp();
    git_out(repo, {"config", "core.hooksPath", hooks});
  }
  Json ok_of(const std::string& answer) {
    Json parsed = Json::parse(answer);
    EXPECT_TRUE(parsed.contains("ok")) << answer;
    return parsed.contains("ok") ? parsed["ok"] : Json();
  }
  // Takes the way out `ending` of the rebase whose record is `operation_id`: the pending check
  // finds nothing left, a continue, skip or abort answers `status` with `text`, the clean-up
  // answers nothing.
  void take_way_out(Ending ending, const std::string& operation_id, const char* status, const std::string& text) {
    switch (ending) {
      case Ending::Check:
        EXPECT_EQ(invoke("get_pending_rebase", Json{{"repoPath", repo}}.dump()), R"({"ok":null})");
        break;
      case Ending::Continue:
      case Ending::Skip:
      case Ending::Abort: {
        const char* command = ending == Ending::Continue ? "continue_rebase"
                              : ending == Ending::Skip   ? "skip_rebase"
                                                         : "abort_rebase";
        Json answer = ok_of(invoke(command, repo_args().dump()));
        EXPECT_EQ(answer["status"], status) << command << " " << answer.dump();
        EXPECT_EQ(answer["output"], text) << answer.dump();
        break;
      }
      case Ending::Cleanup:
        EXPECT_EQ(invoke("cleanup_rebase_operation", Json{{"repoPath", repo}, {"operationId", operation_id}}.dump()),
                  R"({"ok":null})");
        break;
    }
  }
  // Runs `command` through the command runner with Git, and the runner with it, killed before
  // the `at`-th deletion of Git's rebase state folder; whether it was killed there (the mark
  // the library leaves), else its answer, which must say `status`.
  bool killed_at_deletion(const std::string& command, const Json& args, int at, const char* status) {
    std::string answer;
    if (rebasetest::killed_at_deletion(command, args.dump(), DeletionKill{"rebase-merge", at, dir / "killed", ""},
                                       &answer))
      return true;
    EXPECT_NE(answer.find(std::string(R"("status":")") + status + "\""), std::string::npos) << answer;
    return false;
  }
  const std::string library = std::string(TARNWICK_BINARY_DIR) + "/libkill-at-deletion.so";
  std::string hooks = dir / "hooks";
};

TEST_P(FinishedRebaseTest, TheRewriteStaysAndOnlyGitsLeftoversGo) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const FinishedCase& c = GetParam();
  commits_on("topic", {"A", "B", "C"});
  const std::string main_tip = commit_files(repo, {{"main.txt", "m\n"}}, "main moves");
  if (!c.isolated) git_out(repo, {"checkout", "-q", "topic"});
  // A file of the user's own beside the rebase, which only an in-place rebase refuses.
  if (c.isolated) write_file(repo + "/untracked.txt", "mine\n");
  CountedHook hook(hooks, "post-rewrite", dir / "marks");
  ASSERT_TRUE(kill_runner_and_git_in(hook, 1, "rebase_branches", rebase_args("topic", "main").dump()));
  auto records = stored();
  ASSERT_EQ(records.size(), 1u);
  const std::string rewritten = tip("topic");
  ASSERT_EQ(trimmed(git_out(repo, {"rev-parse", "topic~3"})), main_tip) << "Git had rewritten the branch";

  const Json pending_args = {{"repoPath", repo}};
  take_way_out(c.ending, records[0].operation_id, "completed", finished_text);

  EXPECT_EQ(tip("topic"), rewritten);
  EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(invoke("get_pending_rebase", pending_args.dump()), R"({"ok":null})");
  EXPECT_FALSE(fs::exists(repo + "/.git/rebase-merge"));
  EXPECT_EQ(git_out(repo, {"worktree", "list", "--porcelain"}).find("rebase-worktrees"), std::string::npos);
  EXPECT_EQ(trimmed(git_out(repo, {"branch", "--show-current"})), c.isolated ? "main" : "topic");
  if (c.isolated) {
    EXPECT_EQ(read_file(repo + "/untracked.txt"), "mine\n");
  }
  EXPECT_EQ(git_out(repo, {"status", "--porcelain", "--untracked-files=no"}), "");
}

INSTANTIATE_TEST_SUITE_P(Endings, FinishedRebaseTest,
                         ::testing::Values(FinishedCase{"InPlaceCheck", false, Ending::Check},
                                           FinishedCase{"InPlaceContinue", false, Ending::Continue},
                                           FinishedCase{"InPlaceSkip", false, Ending::Skip},
                                           FinishedCase{"InPlaceAbort", false, Ending::Abort},
                                           FinishedCase{"InPlaceCleanup", false, Ending::Cleanup},
                                           FinishedCase{"IsolatedCheck", true, Ending::Check},
                                           FinishedCase{"IsolatedContinue", true, Ending::Continue},
                                           FinishedCase{"IsolatedAbort", true, Ending::Abort},
                                           FinishedCase{"IsolatedCleanup", true, Ending::Cleanup}),
                         [](const auto& info) { return std::string(info.param.name); });

// Git killed part way through the removal of its state folder, and the application with it (the
// library the test loads into Git kills both before the chosen deletion): the branch is
// rewritten and HEAD is on it, and whatever is left of the folder, any of its files or none of
// them, reads as a rebase Git finished. Every way out ends it as Git would have, at each
// deletion of the folder, in place and in a temporary worktree.
TEST_F(FinishedRebaseTest, GitKilledAtEachDeletionOfItsStateFolderLeavesItFinished) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  ASSERT_TRUE(fs::exists(library));
  const std::string start = commits_on("topic", {"A", "B", "C"}).back();
  const std::string main_tip = commit_files(repo, {{"main.txt", "m\n"}}, "main moves");
  for (const bool isolated : {false, true}) {
    const std::vector<Ending> endings =
        isolated ? std::vector<Ending>{Ending::Check, Ending::Continue, Ending::Abort, Ending::Cleanup}
                 : std::vector<Ending>{Ending::Check, Ending::Continue, Ending::Skip, Ending::Abort, Ending::Cleanup};
    for (int at = 1;; ++at) {
      SCOPED_TRACE(std::string(isolated ? "isolated" : "in place") + ", killed at deletion " + std::to_string(at));
      git_out(repo, {"checkout", "-q", "main"});
      git_out(repo, {"branch", "-f", "topic", start});
      if (!isolated) git_out(repo, {"checkout", "-q", "topic"});
      if (!killed_at_deletion("rebase_branches", rebase_args("topic", "main"), at, "completed")) {
        // Past the last deletion: Git removed its whole folder and the rebase completed.
        ASSERT_GT(at, 1) << "the library never stopped Git";
        break;
      }
      ASSERT_EQ(trimmed(git_out(repo, {"rev-parse", "topic~3"})), main_tip) << "Git had rewritten the branch";
      auto records = stored();
      ASSERT_EQ(records.size(), 1u);

      take_way_out(endings[static_cast<std::size_t>(at) % endings.size()], records[0].operation_id, "completed",
                   finished_text);
      EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"A", "B", "C"}));
      EXPECT_TRUE(stored().empty());
      EXPECT_EQ(invoke("get_pending_rebase", Json{{"repoPath", repo}}.dump()), R"({"ok":null})");
      EXPECT_EQ(git_out(repo, {"worktree", "list", "--porcelain"}).find("rebase-worktrees"), std::string::npos);
      EXPECT_FALSE(fs::exists(repo + "/.git/rebase-merge"));
      // Git's own end removes the stop's reference too; nothing of the rebase is left.
      EXPECT_FALSE(fs::exists(repo + "/.git/REBASE_HEAD"));
      EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), isolated ? "refs/heads/main" : "refs/heads/topic");
      EXPECT_EQ(git_out(repo, {"status", "--porcelain", "--untracked-files=no"}), "");
    }
  }
}

// An abort Git did, killed part way through the removal of its state folder (before any of its
// deletions): the branch, HEAD, the index and the work tree are back where the rebase started,
// and what is left of the folder may still hold the steps Git never applied. Every way out ends
// it as Git would have ended its abort: nothing is applied, the user's own file stays, and
// neither a continue nor a skip rewrites the branch.
TEST_F(FinishedRebaseTest, AnAbortKilledAtEachDeletionOfItsStateFolderEndsAborted) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  ASSERT_TRUE(fs::exists(library));
  const std::string start = commits_on("topic", {"A", "B", "C"}).back();
  // The rebase stops on its second step, which adds a file main adds too.
  commit_files(repo, {{"topic-1.txt", "de main\n"}}, "main moves");
  const std::string aborted_text =
      "El abort del rebase de «topic» ya se había hecho: la rama ya estaba en su punto de partida y solo faltaba "
      "quitar el estado que Git dejó pendiente, que se quitó.";
  const std::vector<Ending> endings = {Ending::Check, Ending::Continue, Ending::Skip, Ending::Abort, Ending::Cleanup};
  for (int at = 1;; ++at) {
    SCOPED_TRACE("killed at deletion " + std::to_string(at));
    git_out(repo, {"checkout", "-q", "topic"});
    Json started = ok_of(invoke("rebase_branches", rebase_args("topic", "main").dump()));
    ASSERT_EQ(started["status"], "conflicted") << started.dump();
    write_file(repo + "/mio.txt", "mío\n");
    if (!killed_at_deletion("abort_rebase", repo_args(), at, "aborted")) {
      // Past the last deletion: Git removed its whole folder and the abort ended.
      ASSERT_GT(at, 1) << "the library never stopped Git";
      break;
    }
    ASSERT_TRUE(fs::exists(repo + "/.git/rebase-merge"));
    ASSERT_EQ(tip("topic"), start);
    auto records = stored();
    ASSERT_EQ(records.size(), 1u);

    take_way_out(endings[static_cast<std::size_t>(at) % endings.size()], records[0].operation_id, "aborted",
                 aborted_text);
    EXPECT_EQ(tip("topic"), start);
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(invoke("get_pending_rebase", Json{{"repoPath", repo}}.dump()), R"({"ok":null})");
    EXPECT_FALSE(fs::exists(repo + "/.git/rebase-merge"));
    // Git's own end removes the stop's reference too; nothing of the rebase is left.
    EXPECT_FALSE(fs::exists(repo + "/.git/REBASE_HEAD"));
    EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/topic");
    EXPECT_EQ(git_out(repo, {"status", "--porcelain", "--untracked-files=no"}), "");
    EXPECT_EQ(read_file(repo + "/mio.txt"), "mío\n");
    fs::remove(repo + "/mio.txt");
  }
}

// Git's abort put the branch back and died before it removed its state and the stop's
// reference (REBASE_HEAD): every way out ends the rebase as aborted, and nothing of it is left.
TEST_F(FinishedRebaseTest, AnAbortKilledBeforeItRemovedTheStopsReferenceLeavesNothingBehind) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const std::string start = commits_on("topic", {"A", "B", "C"}).back();
  commit_files(repo, {{"topic-1.txt", "de main\n"}}, "main moves");
  const std::vector<Ending> endings = {Ending::Check, Ending::Continue, Ending::Skip, Ending::Abort, Ending::Cleanup};
  for (Ending ending : endings) {
    SCOPED_TRACE(static_cast<int>(ending));
    git_out(repo, {"checkout", "-q", "topic"});
    Json started = ok_of(invoke("rebase_branches", rebase_args("topic", "main").dump()));
    ASSERT_EQ(started["status"], "conflicted") << started.dump();
    const std::string left = dir / "left";
    fs::remove_all(left);
    fs::create_directories(left);
    fs::copy(repo + "/.git/rebase-merge", left + "/rebase-merge", fs::copy_options::recursive);
    fs::copy_file(repo + "/.git/REBASE_HEAD", left + "/REBASE_HEAD");
    git_out(repo, {"rebase", "--abort"});
    fs::copy(left + "/rebase-merge", repo + "/.git/rebase-merge", fs::copy_options::recursive);
    fs::copy_file(left + "/REBASE_HEAD", repo + "/.git/REBASE_HEAD");
    auto records = stored();
    ASSERT_EQ(records.size(), 1u);

    take_way_out(ending, records[0].operation_id, "aborted",
                 "El abort del rebase de «topic» ya se había hecho: la rama ya estaba en su punto de partida y solo "
                 "faltaba quitar el estado que Git dejó pendiente, que se quitó.");
    EXPECT_EQ(tip("topic"), start);
    EXPECT_FALSE(fs::exists(repo + "/.git/rebase-merge"));
    EXPECT_FALSE(fs::exists(repo + "/.git/REBASE_HEAD"));
    EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/topic");
  }
}

// Git finished the rebase and was killed before it closed it, and a lock file is left beside it:
// nothing settles the rebase while the lock stands. The ways out refuse and the checks answer
// what they read, each with the repository left byte for byte as it was; once the lock is gone,
// the check settles the rebase as Git would have ended it.
TEST_F(FinishedRebaseTest, ALockLeftBesideItKeepsEverythingAsItIsUntilItIsGone) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  commits_on("topic", {"A", "B", "C"});
  commit_files(repo, {{"main.txt", "m\n"}}, "main moves");
  git_out(repo, {"checkout", "-q", "topic"});
  CountedHook hook(hooks, "post-rewrite", dir / "marks");
  ASSERT_TRUE(kill_runner_and_git_in(hook, 1, "rebase_branches", rebase_args("topic", "main").dump()));
  auto records = stored();
  ASSERT_EQ(records.size(), 1u);
  const std::string rewritten = tip("topic");
  write_file(repo + "/.git/index.lock", "");
  struct Call {
    const char* name;
    Json args;
    bool refused;
  };
  const Call calls[] = {
      {"get_pending_rebase", {{"repoPath", repo}}, false},
      {"inspect_repository", {{"path", repo}}, false},
      {"continue_rebase", repo_args(), true},
      {"skip_rebase", repo_args(), true},
      {"abort_rebase", repo_args(), true},
      {"cleanup_rebase_operation", {{"repoPath", repo}, {"operationId", records[0].operation_id}}, true},
  };
  const auto before = testsupport::tree_snapshot(repo);
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    const Json answer = Json::parse(invoke(call.name, call.args.dump()));
    if (call.refused) {
      EXPECT_EQ(answer.value("kind", ""), "locked") << answer.dump();
      EXPECT_NE(answer.value("error", "").find(".git/index.lock"), std::string::npos) << answer.dump();
    } else {
      EXPECT_TRUE(answer.contains("ok")) << answer.dump();
    }
    EXPECT_TRUE(testsupport::tree_snapshot(repo) == before) << "the repository changed";
  }
  const Json pending = ok_of(invoke("get_pending_rebase", Json{{"repoPath", repo}}.dump()));
  EXPECT_NE(pending.value("failureDetail", "").find(".git/index.lock"), std::string::npos) << pending.dump();

  fs::remove(repo + "/.git/index.lock");
  EXPECT_EQ(invoke("get_pending_rebase", Json{{"repoPath", repo}}.dump()), R"({"ok":null})");
  EXPECT_EQ(tip("topic"), rewritten);
  EXPECT_FALSE(fs::exists(repo + "/.git/rebase-merge"));
  EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/topic");
  EXPECT_TRUE(stored().empty());
}

// Git killed at the end of a run the application waits for, at the start or at a continue:
// the application finds the rewrite done and completes it, never aborts it.
TEST_F(FinishedRebaseTest, GitKilledAtTheEndOfARunIsNotUndone) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  struct Row {
    const char* what;
    bool isolated;
    bool conflict;  // the rebase stops first and the killed run is its continue
  };
  const Row rows[] = {{"start in place", false, false},
                      {"isolated start", true, false},
                      {"continue in place", false, true},
                      {"isolated continue", true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string what = row.what;
    git_out(repo, {"checkout", "-q", "main"});
    git_out(repo, {"branch", "-f", "topic", "main"});
    const std::string topic_a = row.conflict ? "one\nTOPIC " + what + "\nthree\n" : read_file(repo + "/a.txt");
    commit_on("topic", {{"a.txt", topic_a}, {"t.txt", what + "\n"}}, "A");
    commit_on("topic", {{"u.txt", what + "\n"}}, "B");
    const std::string main_tip =
        commit_files(repo, {{"main.txt", what + "\n"}, {"a.txt", "one\nMAIN " + what + "\nthree\n"}}, "main");
    if (!row.isolated) git_out(repo, {"checkout", "-q", "topic"});
    std::string hook = hooks + "/post-rewrite";
    fs::remove(hook);
    if (row.conflict) {
      Json stopped = ok_of(invoke("rebase_branches", rebase_args("topic", "main").dump()));
      ASSERT_EQ(stopped["status"], "conflicted") << stopped.dump();
      const std::string folder = stored()[0].temporary_worktree_path.value_or(repo);
      write_file(folder + "/a.txt", "one\nBOTH\nthree\n");
      git_out(folder, {"add", "a.txt"});
    }
    write_file(hook, "#!/bin/sh\nkill -9 $PPID\n");
    ::chmod(hook.c_str(), 0755);
    Json answer = ok_of(row.conflict ? invoke("continue_rebase", repo_args().dump())
                                     : invoke("rebase_branches", rebase_args("topic", "main").dump()));
    fs::remove(hook);
    EXPECT_EQ(answer["status"], "completed") << answer.dump();
    EXPECT_NE(answer["output"].get<std::string>().find("«topic» ya había terminado"), std::string::npos)
        << answer.dump();
    EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "topic~2"})), main_tip);
    EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(stored().empty());
    EXPECT_FALSE(fs::exists(repo + "/.git/rebase-merge"));
    // Git's own end removes the stop's reference too; nothing of the rebase is left.
    EXPECT_FALSE(fs::exists(repo + "/.git/REBASE_HEAD"));
    EXPECT_EQ(git_out(repo, {"worktree", "list", "--porcelain"}).find("rebase-worktrees"), std::string::npos);
  }
}

// A rebase the application did not start, left the same way by a Git killed in a terminal: the
// abort does not undo it, and says it had finished.
TEST_F(FinishedRebaseTest, AnUnrecordedFinishedRebaseIsNotUndoneByAnAbort) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  commits_on("topic", {"A", "B"});
  commit_files(repo, {{"main.txt", "m\n"}}, "main moves");
  git_out(repo, {"checkout", "-q", "topic"});
  write_file(hooks + "/post-rewrite", "#!/bin/sh\nkill -9 $PPID\n");
  ::chmod((hooks + "/post-rewrite").c_str(), 0755);
  ASSERT_NE(git_status(repo, {"rebase", "main"}), 0);
  fs::remove(hooks + "/post-rewrite");
  const std::string rewritten = tip("topic");
  ASSERT_TRUE(fs::exists(repo + "/.git/rebase-merge"));

  Json answer = ok_of(invoke("abort_rebase", repo_args().dump()));
  EXPECT_EQ(answer["status"], "completed") << answer.dump();
  EXPECT_NE(answer["output"].get<std::string>().find("«topic» ya había terminado"), std::string::npos);
  EXPECT_EQ(tip("topic"), rewritten);
  EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(fs::exists(repo + "/.git/rebase-merge"));
}

// Git held in its reference-transaction hook once the rewritten branch is written, its last
// write but one (HEAD goes back onto the branch next), then killed: HEAD is left detached on
// the branch's new commit. Whatever finds the rebase finished ends it as Git would: HEAD on the
// branch again, with Git's reflog message, the rewrite kept.
TEST_F(FinishedRebaseTest, GitKilledBeforeItPutsHeadBackEndsWithHeadOnTheBranch) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  struct Row {
    const char* what;
    bool in_a_terminal;   // started with `git rebase` rather than by the application
    const char* command;  // what the reopened window calls
  };
  const Row rows[] = {{"started here, the pending check", false, "get_pending_rebase"},
                      {"started here, continue", false, "continue_rebase"},
                      {"started here, abort", false, "abort_rebase"},
                      {"started in a terminal, continue", true, "continue_rebase"},
                      {"started in a terminal, abort", true, "abort_rebase"}};
  const std::vector<std::string> start = commits_on("topic", {"A", "B"});
  const std::string main_tip = commit_files(repo, {{"main.txt", "m\n"}}, "main moves");
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string branch = "topic-" + std::to_string(++n);
    git_out(repo, {"checkout", "-q", "-f", "-B", branch, start.back()});
    const std::string guard = std::string("input=$(cat)\n[ \"$1\" = committed ] || exit 0\n") +
                              "printf '%s\\n' \"$input\" | grep -q ' refs/heads/" + branch + "$' || exit 0\n";
    CountedHook hook(hooks, "reference-transaction", dir / ("marks-" + branch), guard);
    if (row.in_a_terminal) {
      hook.arm();
      ASSERT_NE(run_git_until_held(repo, {"rebase", "main"}, hook, HeldEnding::KillGit), -1);
      ASSERT_TRUE(hook.wait_git_gone());
    } else {
      ASSERT_TRUE(kill_runner_and_git_in(hook, 1, "rebase_branches", rebase_args(branch, "main").dump()));
    }
    // What Git left: the branch rewritten, HEAD detached on it, its state still there.
    const std::string rewritten = tip(branch);
    ASSERT_EQ(trimmed(git_out(repo, {"rev-parse", branch + "~2"})), main_tip);
    ASSERT_NE(git_status(repo, {"symbolic-ref", "-q", "HEAD"}), 0);
    ASSERT_TRUE(fs::exists(repo + "/.git/rebase-merge"));

    const std::string answer =
        invoke(row.command,
               (std::string(row.command) == "get_pending_rebase" ? Json{{"repoPath", repo}} : repo_args()).dump());
    if (std::string(row.command) == "get_pending_rebase")
      EXPECT_EQ(answer, R"({"ok":null})");
    else
      EXPECT_EQ(ok_of(answer)["status"], "completed") << answer;
    EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/" + branch);
    EXPECT_EQ(trimmed(git_out(repo, {"log", "-g", "-1", "--format=%gs", "HEAD"})),
              "rebase (finish): returning to refs/heads/" + branch);
    EXPECT_EQ(tip(branch), rewritten);
    EXPECT_EQ(messages("main", branch), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(fs::exists(repo + "/.git/rebase-merge"));
    // Git's own end removes the stop's reference too; nothing of the rebase is left.
    EXPECT_FALSE(fs::exists(repo + "/.git/REBASE_HEAD"));
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), "");
  }
}

}  // namespace
}  // namespace tw::rebasetest
