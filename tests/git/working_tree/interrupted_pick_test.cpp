// A cherry-pick or a revert the application runs is recorded while its Git runs, so that one
// left behind by a killed application is understood: the commit Git already made is never made
// twice and never reported as aborted while it stays, a result staged with nothing of Git's to
// explain it is shown and taken back to the start, what Git left of one it finished goes as Git
// would have removed it, an abort killed on its way back is only finished, never continued into
// a commit, and nothing starts a second Git while the first still works. The user's unstaged
// change and untracked file come through byte for byte.
#include <gtest/gtest.h>

#include "../../support/tree_snapshot.h"
#include "../merge_operations/killed_run_support.h"
#include "../merge_operations/merge_test_support.h"
#include "../rebase_operations/killed_rebase_support.h"
#include "git/lock_files.h"
#include "git/working_tree/pick_messages.h"

namespace tw::wttest {
namespace {

using namespace gittest;

class InterruptedPickTest : public mergetest::MergeTest {
 protected:
  void SetUp() override {
    MergeTest::SetUp();
    git_out(repo, {"config", "core.hooksPath", hooks});
    picked = commit_on("topic", {{"p.txt", "picked\n"}}, "the picked change");
    conflicting = commit_on("topic", {{"c.txt", "theirs\n"}}, "the conflicting change");
    reverted = commit_files(repo, {{"r.txt", "to revert\n"}}, "the change to revert");
    commit_files(repo, {{"c.txt", "ours\n"}}, "ours");
    start = tip("main");
    write_file(repo + "/a.txt", kEdited);
    write_file(repo + "/untracked.txt", kUntracked);
  }

  Json repo_arg() const { return Json{{"repoPath", repo}}; }
  bool has_state(const char* name) { return git_status(repo, {"rev-parse", "-q", "--verify", name}) == 0; }
  Json status() {
    auto inspected = app.call("inspect_repository", Json{{"path", repo}});
    EXPECT_TRUE(inspected) << inspected.error();
    return inspected ? inspected.value() : Json();
  }
  std::string pick_file() const { return data_dir + "/pick-operations.json"; }

  // Starts `command` in an application of its own, holds its Git in `hook_name` (at the
  // `hold_at`-th run that `guard` lets count) and kills the application and, with `with_git`, Git.
  void kill_in(const std::string& hook_name, const std::string& command, const Json& args, bool with_git,
               const std::string& guard = "", int hold_at = 1) {
    // Marks of their own for every kill: a test may kill several runs in turn.
    rebasetest::CountedHook hook(hooks, hook_name, dir / ("marks-" + std::to_string(++kills)), guard);
    if (with_git) {
      ASSERT_TRUE(rebasetest::kill_runner_and_git_in(hook, hold_at, command, args.dump()));
      return;
    }
    hook.arm();
    const pid_t runner = start_invoke_group(command, args.dump());
    ASSERT_GT(runner, 0);
    ASSERT_TRUE(hook.wait_started());
    ASSERT_TRUE(rebasetest::kill_runner(runner));
    held.emplace(std::move(hook));
  }

  void expect_user_files_kept() {
    EXPECT_EQ(read_file(repo + "/a.txt"), kEdited);
    EXPECT_EQ(read_file(repo + "/untracked.txt"), kUntracked);
  }

  // Back at the start: the branch checked out where it was, nothing of the pick left but the
  // user's own files.
  void expect_at_the_start() {
    EXPECT_EQ(tip("main"), start);
    EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/main");
    for (const char* name : {"CHERRY_PICK_HEAD", "REVERT_HEAD"}) EXPECT_FALSE(has_state(name)) << name;
    EXPECT_FALSE(fs::exists(repo + "/.git/MERGE_MSG"));
    EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), " M a.txt\n?? untracked.txt\n");
    expect_user_files_kept();
    EXPECT_FALSE(fs::exists(pick_file()));
  }

  // The status shows no pick: neither Git's own nor an interrupted one of the application's.
  void expect_no_pick_shown() {
    const Json shown = status();
    EXPECT_EQ(shown["cherryPickInProgress"], false) << shown.dump();
    EXPECT_EQ(shown["revertInProgress"], false) << shown.dump();
    EXPECT_EQ(shown["pickInterrupted"], false) << shown.dump();
  }

  static constexpr const char* kEdited = "one\nmine, not staged\nthree\n";
  static constexpr const char* kUntracked = "my own notes\n";
  std::string hooks = dir / "hooks";
  std::string merge_message() const { return repo + "/.git/MERGE_MSG"; }

  // A reference-transaction hook's guard: only the phase `phase` of an update of `ref` counts.
  static std::string transaction_of(const std::string& phase, const std::string& ref) {
    return "[ \"$1\" = " + phase + " ] || exit 0\ncase \"$(cat)\" in *' " + ref + "'*) ;; *) exit 0 ;; esac\n";
  }

  std::string picked, conflicting, reverted, start;
  int kills = 0;
  std::optional<rebasetest::CountedHook> held;
};

// Git made the pick's commit and was killed in its post-commit hook with the application:
// CHERRY_PICK_HEAD stays. The continue makes no second commit and says the pick was made.
TEST_F(InterruptedPickTest, AContinueNeverCommitsAPickGitAlreadyCommitted) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  ASSERT_NO_FATAL_FAILURE(
      kill_in("post-commit", "cherry_pick_commit", Json{{"repoPath", repo}, {"commitHash", picked}}, true));
  ASSERT_TRUE(has_state("CHERRY_PICK_HEAD"));
  const std::string made = tip("main");
  ASSERT_EQ(trimmed(git_out(repo, {"rev-parse", made + "^1"})), start);
  EXPECT_EQ(status()["cherryPickInProgress"], true);

  auto continued = app.call("continue_cherry_pick", repo_arg());
  ASSERT_TRUE(continued) << continued.error();
  EXPECT_NE(continued.value().get<std::string>().find("ya estaba confirmado"), std::string::npos)
      << continued.value().dump();
  EXPECT_EQ(tip("main"), made);
  EXPECT_EQ(trimmed(git_out(repo, {"rev-list", "--count", start + "..main"})), "1");
  EXPECT_FALSE(has_state("CHERRY_PICK_HEAD"));
  EXPECT_EQ(status()["cherryPickInProgress"], false);
  EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), " M a.txt\n?? untracked.txt\n");
  expect_user_files_kept();
  EXPECT_FALSE(fs::exists(pick_file()));
}

// The same left pick, aborted: the abort takes back the commit the record proves Git made for
// it, instead of answering "aborted" while the pick stays.
TEST_F(InterruptedPickTest, AnAbortTakesBackAPickGitAlreadyCommitted) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  ASSERT_NO_FATAL_FAILURE(
      kill_in("post-commit", "cherry_pick_commit", Json{{"repoPath", repo}, {"commitHash", picked}}, true));
  ASSERT_NE(tip("main"), start);

  auto aborted = app.call("abort_cherry_pick", repo_arg());
  ASSERT_TRUE(aborted) << aborted.error();
  expect_at_the_start();
  EXPECT_FALSE(fs::exists(repo + "/p.txt"));
}

// While the first Git still works in its hook, neither way out starts a second one; once it
// ends, the pick is made once and nothing is left pending.
TEST_F(InterruptedPickTest, WhileGitStillWorksNeitherWayOutStartsASecondGit) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  ASSERT_NO_FATAL_FAILURE(
      kill_in("post-commit", "cherry_pick_commit", Json{{"repoPath", repo}, {"commitHash", picked}}, false));
  const std::string made = tip("main");
  for (const char* way : {"continue_cherry_pick", "abort_cherry_pick"}) {
    auto refused = app.call(way, repo_arg());
    ASSERT_FALSE(refused) << way << ": " << refused.value().dump();
    EXPECT_EQ(refused.error_kind(), ErrKind::Locked) << way << ": " << refused.error();
    EXPECT_EQ(tip("main"), made) << way;
    EXPECT_TRUE(has_state("CHERRY_PICK_HEAD")) << way;
  }
  held->let_go();
  ASSERT_TRUE(held->wait_git_gone());
  EXPECT_FALSE(has_state("CHERRY_PICK_HEAD"));
  const Json after = status();
  EXPECT_EQ(after["cherryPickInProgress"], false) << after.dump();
  EXPECT_EQ(after["pickInterrupted"], false) << after.dump();
  EXPECT_EQ(trimmed(git_out(repo, {"rev-list", "--count", start + "..main"})), "1");
  EXPECT_FALSE(fs::exists(pick_file()));
  expect_user_files_kept();
}

// Git killed in the revert's prepare-commit-msg hook, before the commit: the revert's result is
// staged and MERGE_MSG written, but no REVERT_HEAD (Git writes it only on a conflict). The
// record shows it as a revert interrupted before its commit, which only the abort ends: back to
// the start with the user's own files as they were, after which the revert can be made anew.
TEST_F(InterruptedPickTest, ARevertKilledBeforeItsCommitIsShownAndTakenBackToTheStart) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  ASSERT_NO_FATAL_FAILURE(kill_in("prepare-commit-msg", "revert_commit",
                                  Json{{"repoPath", repo}, {"commitHash", reverted}, {"mainline", nullptr}}, true));
  ASSERT_FALSE(has_state("REVERT_HEAD"));
  ASSERT_EQ(tip("main"), start);
  ASSERT_EQ(git_out(repo, {"diff", "--cached", "--name-only"}), "r.txt\n");
  const Json shown = status();
  EXPECT_EQ(shown["revertInProgress"], true) << shown.dump();
  EXPECT_EQ(shown["pickInterrupted"], true) << shown.dump();
  EXPECT_EQ(shown["cherryPickInProgress"], false) << shown.dump();

  // Neither a continue nor a new revert goes on over it: each says to abort, and nothing moves.
  const std::vector<std::pair<const char*, Json>> refused = {
      {"continue_cherry_pick", repo_arg()},
      {"revert_commit", Json{{"repoPath", repo}, {"commitHash", reverted}, {"mainline", nullptr}}}};
  for (const auto& [name, arguments] : refused) {
    auto answer = app.call(name, arguments);
    ASSERT_FALSE(answer) << name << ": " << answer.value().dump();
    EXPECT_EQ(answer.error_kind(), ErrKind::Validation) << name << ": " << answer.error();
    EXPECT_NE(answer.error().find("Aborta el revert para volver al punto de partida"), std::string::npos)
        << name << ": " << answer.error();
  }
  EXPECT_EQ(git_out(repo, {"diff", "--cached", "--name-only"}), "r.txt\n");

  auto aborted = app.call("abort_cherry_pick", repo_arg());
  ASSERT_TRUE(aborted) << aborted.error();
  expect_at_the_start();
  EXPECT_EQ(read_file(repo + "/r.txt"), "to revert\n");
  const Json settled = status();
  EXPECT_EQ(settled["revertInProgress"], false) << settled.dump();
  EXPECT_EQ(settled["pickInterrupted"], false) << settled.dump();

  auto again = app.call("revert_commit", Json{{"repoPath", repo}, {"commitHash", reverted}, {"mainline", nullptr}});
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "main^1"})), start);
  EXPECT_FALSE(fs::exists(repo + "/r.txt"));
  expect_user_files_kept();
  EXPECT_FALSE(fs::exists(pick_file()));
}

// Git made the pick's commit, moved the branch onto it and removed its own state, and was killed
// in its last steps (application and Git) with its message file still there. Reading the
// repository as the window does settles it as Git would have ended: the message file goes (the
// next commit must not take the pick's message), the commit stays, nothing is offered.
TEST_F(InterruptedPickTest, APickKilledAfterItsCommitLeavesNoMessageBehind) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  struct Row {
    const char* what;
    const char* command;
    std::string guard;
    int hold_at;
  };
  // The continue's commit strips the conflicts its stop noted as comments in the message file.
  const Row rows[] = {
      {"revert, the branch's update", "revert_commit", transaction_of("committed", "refs/heads/main"), 1},
      {"revert, Git's state removed", "revert_commit", transaction_of("committed", "CHERRY_PICK_HEAD"), 1},
      {"cherry-pick, Git's state removed", "cherry_pick_commit", transaction_of("committed", "CHERRY_PICK_HEAD"), 2},
      {"continue of a stop, Git's state removed", "continue_cherry_pick",
       transaction_of("committed", "CHERRY_PICK_HEAD"), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    git_out(repo, {"reset", "-q", "--keep", start});
    const std::string command = row.command;
    Json arguments = repo_arg();
    if (command == "revert_commit")
      arguments = Json{{"repoPath", repo}, {"commitHash", reverted}, {"mainline", nullptr}};
    if (command == "cherry_pick_commit") arguments = Json{{"repoPath", repo}, {"commitHash", picked}};
    if (command == "continue_cherry_pick") {
      ASSERT_FALSE(app.call("cherry_pick_commit", Json{{"repoPath", repo}, {"commitHash", conflicting}}));
      write_file(repo + "/c.txt", "merged\n");
      git_out(repo, {"add", "--", "c.txt"});
      ASSERT_NE(read_file(merge_message()).find("# Conflicts:"), std::string::npos);
    }
    ASSERT_NO_FATAL_FAILURE(kill_in("reference-transaction", row.command, arguments, true, row.guard, row.hold_at));
    const std::string made = tip("main");
    ASSERT_NE(made, start);
    ASSERT_EQ(trimmed(git_out(repo, {"rev-parse", made + "^1"})), start);
    ASSERT_TRUE(fs::exists(merge_message()));
    ASSERT_FALSE(has_state("CHERRY_PICK_HEAD"));

    const Json shown = status();
    EXPECT_EQ(shown["revertInProgress"], false) << shown.dump();
    EXPECT_EQ(shown["cherryPickInProgress"], false) << shown.dump();
    EXPECT_EQ(shown["pickInterrupted"], false) << shown.dump();
    EXPECT_FALSE(fs::exists(merge_message()));
    EXPECT_FALSE(fs::exists(pick_file()));
    EXPECT_EQ(tip("main"), made);
    EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/main");
    EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), " M a.txt\n?? untracked.txt\n");
    expect_user_files_kept();
  }
}

// A message file that no longer holds the commit's message is not the finished pick's: reading
// the repository leaves it byte for byte and only forgets the record.
TEST_F(InterruptedPickTest, AMessageFileThatIsNotThePicksIsKept) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  ASSERT_NO_FATAL_FAILURE(kill_in("reference-transaction", "revert_commit",
                                  Json{{"repoPath", repo}, {"commitHash", reverted}, {"mainline", nullptr}}, true,
                                  transaction_of("committed", "refs/heads/main")));
  write_file(merge_message(), "a message of my own\n");
  status();
  EXPECT_EQ(read_file(merge_message()), "a message of my own\n");
  EXPECT_FALSE(fs::exists(pick_file()));
}

// The abort of a cherry-pick Git stopped on a conflict, killed with its Git at each of its steps.
// Where Git's state stays, the index may already be reset to HEAD with nothing of the pick staged:
// the window offers only the abort, a continue refuses (it would commit nothing but the pick's
// message) and the abort finishes the way back, keeping what the user staged after the reset.
// Where Git removed its state and was killed before its message file went, reading the
// repository finishes it. Either way it ends as Git's abort ends, with the user's own files as
// they were.
TEST_F(InterruptedPickTest, AnAbortKilledOnItsWayBackIsOnlyFinished) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  struct Row {
    const char* what;
    const char* hook;
    std::string guard;
    bool git_state_stays;
  };
  const Row rows[] = {
      {"the index reset", "post-index-change", "", true},
      {"ORIG_HEAD written", "reference-transaction", transaction_of("committed", "ORIG_HEAD"), true},
      {"the branch rewritten", "reference-transaction", transaction_of("committed", "refs/heads/main"), true},
      {"Git's state removed", "reference-transaction", transaction_of("committed", "CHERRY_PICK_HEAD"), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto stopped = app.call("cherry_pick_commit", Json{{"repoPath", repo}, {"commitHash", conflicting}});
    ASSERT_FALSE(stopped);
    ASSERT_TRUE(has_state("CHERRY_PICK_HEAD"));
    ASSERT_NO_FATAL_FAILURE(kill_in(row.hook, "abort_cherry_pick", repo_arg(), true, row.guard));
    ASSERT_EQ(tip("main"), start);
    ASSERT_EQ(has_state("CHERRY_PICK_HEAD"), row.git_state_stays);
    ASSERT_TRUE(fs::exists(merge_message()));

    // The user stages work of their own before taking the way out.
    write_file(repo + "/mine.txt", "staged by me\n");
    git_out(repo, {"add", "--", "mine.txt"});

    const Json shown = status();
    EXPECT_EQ(shown["cherryPickInProgress"], row.git_state_stays) << shown.dump();
    EXPECT_EQ(shown["pickInterrupted"], row.git_state_stays) << shown.dump();
    if (row.git_state_stays) {
      auto continued = app.call("continue_cherry_pick", repo_arg());
      ASSERT_FALSE(continued) << continued.value().dump();
      EXPECT_EQ(continued.error_kind(), ErrKind::Validation) << continued.error();
      EXPECT_NE(continued.error().find("Aborta el cherry-pick de nuevo"), std::string::npos) << continued.error();
      EXPECT_EQ(tip("main"), start);
      EXPECT_TRUE(has_state("CHERRY_PICK_HEAD"));
      auto aborted = app.call("abort_cherry_pick", repo_arg());
      ASSERT_TRUE(aborted) << aborted.error();
    }
    // Staged after the abort's reset, the user's work is no part of what the abort takes back.
    EXPECT_EQ(read_file(repo + "/mine.txt"), "staged by me\n");
    EXPECT_EQ(git_out(repo, {"diff", "--cached", "--name-only"}), "mine.txt\n");
    git_out(repo, {"rm", "-q", "--cached", "--", "mine.txt"});
    fs::remove(repo + "/mine.txt");
    expect_at_the_start();
    EXPECT_EQ(read_file(repo + "/c.txt"), "ours\n");
    expect_no_pick_shown();
  }
}

// A post-index-change hook's guard: only an index write that updated the work tree counts (a
// reset's, not a refresh's).
constexpr const char* kWorkTreeWritten = "[ \"$1\" = 1 ] || exit 0\n";

// The writes of Git's abort of a pick a kill may fall between: its reset of the index and the
// work tree, ORIG_HEAD, the branch, and last the removal of Git's own state.
struct AbortKillPoint {
  const char* what;
  const char* hook;
  std::string guard;
  bool state_removed;
};
std::vector<AbortKillPoint> abort_kill_points() {
  const auto transaction_of = [](const std::string& ref) {
    return "[ \"$1\" = committed ] || exit 0\ncase \"$(cat)\" in *' " + ref + "'*) ;; *) exit 0 ;; esac\n";
  };
  return {
      {"the index reset", "post-index-change", kWorkTreeWritten, false},
      {"ORIG_HEAD written", "reference-transaction", transaction_of("ORIG_HEAD"), false},
      {"the branch rewritten", "reference-transaction", transaction_of("refs/heads/main"), false},
      {"Git's state removed", "reference-transaction", transaction_of("CHERRY_PICK_HEAD"), true},
  };
}

// Git made the pick's commit and was killed in its post-commit hook; the abort the window then
// offers (back to the start) is killed in turn, application and Git, at each of its writes. Read
// again, only the abort is offered (a continue would settle the pick with its reverse staged, or
// commit it again), and it ends back at the start as if it had never been interrupted.
TEST_F(InterruptedPickTest, AWayBackKilledOnItsWayIsOnlyRunAgain) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  for (const AbortKillPoint& row : abort_kill_points()) {
    SCOPED_TRACE(row.what);
    const bool git_state_stays = !row.state_removed;
    ASSERT_NO_FATAL_FAILURE(
        kill_in("post-commit", "cherry_pick_commit", Json{{"repoPath", repo}, {"commitHash", picked}}, true));
    const std::string made = tip("main");
    ASSERT_EQ(trimmed(git_out(repo, {"rev-parse", made + "^1"})), start);
    ASSERT_TRUE(has_state("CHERRY_PICK_HEAD"));
    ASSERT_NO_FATAL_FAILURE(kill_in(row.hook, "abort_cherry_pick", repo_arg(), true, row.guard));
    ASSERT_EQ(has_state("CHERRY_PICK_HEAD"), git_state_stays);
    ASSERT_TRUE(fs::exists(merge_message()));

    const Json shown = status();
    EXPECT_EQ(shown["cherryPickInProgress"], git_state_stays) << shown.dump();
    EXPECT_EQ(shown["pickInterrupted"], git_state_stays) << shown.dump();
    EXPECT_EQ(shown["pickAbortInterrupted"], git_state_stays) << shown.dump();
    if (git_state_stays) {
      const std::string before = tip("main");
      auto continued = app.call("continue_cherry_pick", repo_arg());
      ASSERT_FALSE(continued) << continued.value().dump();
      EXPECT_EQ(continued.error_kind(), ErrKind::Validation) << continued.error();
      EXPECT_NE(continued.error().find("Aborta el cherry-pick de nuevo"), std::string::npos) << continued.error();
      EXPECT_EQ(tip("main"), before);
      EXPECT_TRUE(has_state("CHERRY_PICK_HEAD"));
      auto aborted = app.call("abort_cherry_pick", repo_arg());
      ASSERT_TRUE(aborted) << aborted.error();
    }
    expect_at_the_start();
    EXPECT_FALSE(fs::exists(repo + "/p.txt"));
    expect_no_pick_shown();
  }
}

// A sequence of picks started in a terminal (`git cherry-pick A B`) stopped on a conflict at B,
// A already committed; its abort from the window is killed, application and Git, at each of its
// writes. What is left ends as Git's abort ends: the branch back where the sequence started,
// nothing of Git's state left, the user's files as they were.
TEST_F(InterruptedPickTest, ASequencesAbortKilledOnItsWayEndsAtTheSequencesStart) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  for (const AbortKillPoint& row : abort_kill_points()) {
    SCOPED_TRACE(row.what);
    ASSERT_NE(git_status(repo, {"cherry-pick", picked, conflicting}), 0);
    ASSERT_TRUE(has_state("CHERRY_PICK_HEAD"));
    ASSERT_EQ(trimmed(git_out(repo, {"rev-parse", "main^1"})), start);
    ASSERT_NO_FATAL_FAILURE(kill_in(row.hook, "abort_cherry_pick", repo_arg(), true, row.guard));

    const Json shown = status();
    if (shown["cherryPickInProgress"] == true) {
      EXPECT_EQ(shown["pickInterrupted"], true) << shown.dump();
      EXPECT_EQ(shown["pickAbortInterrupted"], true) << shown.dump();
      auto continued = app.call("continue_cherry_pick", repo_arg());
      ASSERT_FALSE(continued) << continued.value().dump();
      EXPECT_EQ(continued.error_kind(), ErrKind::Validation) << continued.error();
      auto aborted = app.call("abort_cherry_pick", repo_arg());
      ASSERT_TRUE(aborted) << aborted.error();
    }
    expect_at_the_start();
    EXPECT_FALSE(fs::exists(repo + "/p.txt"));
    EXPECT_EQ(read_file(repo + "/c.txt"), "ours\n");
    EXPECT_FALSE(fs::exists(repo + "/.git/sequencer"));
    expect_no_pick_shown();
  }
}

// A pick stranded by a kill (its result staged with nothing of Git's to explain it), after which
// the user stages work of their own beside it: a change to a.txt and a new file. The index is no
// longer what the pick left, so the record has nothing more to say: nothing shows the pick as
// interrupted, and an abort refuses without touching the user's staged work, the pick's staged
// result or the user's untracked file. One row per pick Git leaves so.
TEST_F(InterruptedPickTest, WorkTheUserStagedBesideAStrandedPickIsNeverTakenBack) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  struct Row {
    const char* hook;  // where Git is killed: after it staged the result, before any state of its own
    const char* command;
    Json args;
    const char* staged_by_pick;  // the pick's result, as `git status` shows it
  };
  const std::vector<Row> rows = {
      {"post-index-change", "cherry_pick_commit", Json{{"repoPath", repo}, {"commitHash", picked}}, "A  p.txt\n"},
      {"prepare-commit-msg", "revert_commit", Json{{"repoPath", repo}, {"commitHash", reverted}, {"mainline", nullptr}},
       "D  r.txt\n"},
  };
  constexpr const char* kStagedEdit = "one\nmine, staged\nthree\n";
  constexpr const char* kStagedFile = "my own staged file\n";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    git_out(repo, {"reset", "-q", "--hard", start});
    fs::remove(repo + "/mine.txt");
    write_file(repo + "/a.txt", kEdited);
    ASSERT_NO_FATAL_FAILURE(kill_in(row.hook, row.command, row.args, true));
    ASSERT_EQ(tip("main"), start);
    ASSERT_EQ(status()["pickInterrupted"], true);

    write_file(repo + "/a.txt", kStagedEdit);
    write_file(repo + "/mine.txt", kStagedFile);
    git_out(repo, {"add", "--", "a.txt", "mine.txt"});
    const std::string staged = git_out(repo, {"ls-files", "-s"});
    const std::string shown_by_git = "M  a.txt\nA  mine.txt\n" + std::string(row.staged_by_pick) + "?? untracked.txt\n";
    ASSERT_EQ(git_out(repo, {"status", "--porcelain"}), shown_by_git);

    const Json shown = status();
    EXPECT_EQ(shown["pickInterrupted"], false) << shown.dump();
    EXPECT_EQ(shown["cherryPickInProgress"], false) << shown.dump();
    EXPECT_EQ(shown["revertInProgress"], false) << shown.dump();
    auto aborted = app.call("abort_cherry_pick", repo_arg());
    ASSERT_FALSE(aborted) << aborted.value().dump();
    EXPECT_EQ(aborted.error_kind(), ErrKind::Validation) << aborted.error();
    EXPECT_EQ(tip("main"), start);
    EXPECT_EQ(git_out(repo, {"ls-files", "-s"}), staged);
    EXPECT_EQ(read_file(repo + "/a.txt"), kStagedEdit);
    EXPECT_EQ(read_file(repo + "/mine.txt"), kStagedFile);
    EXPECT_EQ(read_file(repo + "/untracked.txt"), kUntracked);
    EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), shown_by_git);
    EXPECT_FALSE(fs::exists(pick_file()));
  }
}

// A pick stranded by a kill after Git wrote its message file, whose record is then dropped: the
// user staged work of their own beside its result. Nothing else would remove the file, and the
// next commit made with Git's editor would take the pick's message for the user's; it goes with
// the record while it is provably the pick's, and nothing of the user's moves. A message file
// the user wrote over it, or one an operation of Git's may still want (the same revert run again
// in a terminal, without its commit), stays byte for byte.
TEST_F(InterruptedPickTest, TheMessageFileOfADroppedPickGoesWithItsRecord) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  struct Row {
    const char* what;
    const char* hook;
    std::string guard;
    const char* command;
    Json args;
    std::vector<std::string> after;  // what the user runs in a terminal once their work is staged
    const char* own_message;         // written over Git's file by the user, or none
    bool message_goes;
  };
  const Json revert_args{{"repoPath", repo}, {"commitHash", reverted}, {"mainline", nullptr}};
  const std::vector<Row> rows = {
      {"cherry-pick, killed holding CHERRY_PICK_HEAD's lock",
       "reference-transaction",
       transaction_of("prepared", "CHERRY_PICK_HEAD"),
       "cherry_pick_commit",
       Json{{"repoPath", repo}, {"commitHash", picked}},
       {},
       nullptr,
       true},
      {"revert, killed in prepare-commit-msg",
       "prepare-commit-msg",
       "",
       "revert_commit",
       revert_args,
       {},
       nullptr,
       true},
      {"revert, the message file rewritten by the user",
       "prepare-commit-msg",
       "",
       "revert_commit",
       revert_args,
       {},
       "a message of my own\n",
       false},
      {"revert, the same revert run again without its commit",
       "prepare-commit-msg",
       "",
       "revert_commit",
       revert_args,
       {"revert", "--no-commit", reverted},
       nullptr,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    git_out(repo, {"reset", "-q", "--hard", start});
    fs::remove(repo + "/mine.txt");
    write_file(repo + "/a.txt", kEdited);
    ASSERT_NO_FATAL_FAILURE(kill_in(row.hook, row.command, row.args, true, row.guard));
    ASSERT_EQ(tip("main"), start);
    ASSERT_TRUE(fs::exists(merge_message()));
    ASSERT_EQ(status()["pickInterrupted"], true);

    write_file(repo + "/a.txt", "one\nmine, staged\nthree\n");
    write_file(repo + "/mine.txt", "my own staged file\n");
    git_out(repo, {"add", "--", "a.txt", "mine.txt"});
    if (!row.after.empty()) git_out(repo, row.after);
    if (row.own_message) write_file(merge_message(), row.own_message);
    const std::string message = read_file(merge_message());
    const std::string staged = git_out(repo, {"ls-files", "-s"});
    const std::string shown_by_git = git_out(repo, {"status", "--porcelain"});

    // A lock file the killed Git left keeps the message file as it is, whatever reads the
    // repository, until it is gone.
    const std::string left_lock = repo + "/.git/CHERRY_PICK_HEAD.lock";
    if (fs::exists(left_lock)) {
      const Json meanwhile = status();
      EXPECT_EQ(meanwhile["pickInterrupted"], false) << meanwhile.dump();
      EXPECT_EQ(read_file(merge_message()), message);
      EXPECT_TRUE(fs::exists(pick_file()));
      fs::remove(left_lock);
    }
    const Json shown = status();
    EXPECT_EQ(shown["pickInterrupted"], false) << shown.dump();
    EXPECT_EQ(shown["cherryPickInProgress"], false) << shown.dump();
    EXPECT_EQ(shown["revertInProgress"], has_state("REVERT_HEAD")) << shown.dump();
    EXPECT_FALSE(fs::exists(pick_file()));
    EXPECT_EQ(fs::exists(merge_message()), !row.message_goes);
    if (!row.message_goes) {
      EXPECT_EQ(read_file(merge_message()), message);
    }
    EXPECT_EQ(tip("main"), start);
    EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/main");
    EXPECT_EQ(git_out(repo, {"ls-files", "-s"}), staged);
    EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), shown_by_git);
    EXPECT_EQ(read_file(repo + "/mine.txt"), "my own staged file\n");
    EXPECT_EQ(read_file(repo + "/untracked.txt"), kUntracked);
  }
}

// A revert stranded before its commit, whose way back is killed with its Git once the reset has
// written the index: the index, the files and the branch are back at the start, and only the
// message file the revert wrote is left of it. Reading the repository ends it there, as the way
// back would have: the file goes, nothing is offered, HEAD is on its branch at the start and the
// user's unstaged edit and untracked file are as they were.
TEST_F(InterruptedPickTest, AWayBackKilledAfterItsResetEndsAtTheStart) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  struct Row {
    const char* what;
    const char* hook;
    std::string guard;
  };
  const Row rows[] = {
      {"the index written", "post-index-change", ""},
      {"ORIG_HEAD written", "reference-transaction", transaction_of("committed", "ORIG_HEAD")},
      {"the branch's update under way", "reference-transaction", transaction_of("prepared", "refs/heads/main")},
  };
  const Json revert_args{{"repoPath", repo}, {"commitHash", reverted}, {"mainline", nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    git_out(repo, {"reset", "-q", "--hard", start});
    write_file(repo + "/a.txt", kEdited);
    ASSERT_NO_FATAL_FAILURE(kill_in("prepare-commit-msg", "revert_commit", revert_args, true));
    ASSERT_EQ(status()["pickInterrupted"], true);
    ASSERT_NO_FATAL_FAILURE(kill_in(row.hook, "abort_cherry_pick", repo_arg(), true, row.guard));
    ASSERT_EQ(git_out(repo, {"diff", "--cached", "--name-only"}), "");
    ASSERT_TRUE(fs::exists(merge_message()));

    // The lock files the killed Git left keep what it wrote as it is until they are gone.
    auto left_locks = git::find_lock_files(repo, git::system_git());
    ASSERT_TRUE(left_locks) << left_locks.error();
    if (!left_locks.value().empty()) {
      const Json meanwhile = status();
      EXPECT_EQ(meanwhile["revertInProgress"], false) << meanwhile.dump();
      EXPECT_EQ(meanwhile["pickInterrupted"], false) << meanwhile.dump();
      EXPECT_TRUE(fs::exists(merge_message()));
      EXPECT_TRUE(fs::exists(pick_file()));
      for (const git::LockFile& lock : left_locks.value()) fs::remove(lock.path);
    }
    const Json shown = status();
    EXPECT_EQ(shown["revertInProgress"], false) << shown.dump();
    EXPECT_EQ(shown["pickInterrupted"], false) << shown.dump();
    expect_at_the_start();
    EXPECT_EQ(read_file(repo + "/r.txt"), "to revert\n");
  }
}

// Killed with Git before its commit, a pick leaves its result staged; the user then changes a
// file that result changed, without staging it. Git's reset would refuse over that change: the
// abort says so in the user's words, naming the file, with nothing changed, and points at the end
// that keeps the changes, which ends the pick with the index and every file as they are.
TEST_F(InterruptedPickTest, AnEditOfAFileTheResultChangedLeavesTheEndThatKeepsEverything) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  struct Row {
    const char* verb;
    const char* command;
    Json args;
    const char* hook;
    std::string guard;
    const char* path;  // a file the result changed, changed again by the user
  };
  const Row rows[] = {
      {"revert", "revert_commit", Json{{"repoPath", repo}, {"commitHash", reverted}, {"mainline", nullptr}},
       "prepare-commit-msg", "", "r.txt"},
      {"cherry-pick", "cherry_pick_commit", Json{{"repoPath", repo}, {"commitHash", picked}}, "reference-transaction",
       transaction_of("prepared", "CHERRY_PICK_HEAD"), "p.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.verb);
    git_out(repo, {"reset", "-q", "--hard", start});
    write_file(repo + "/a.txt", kEdited);
    ASSERT_NO_FATAL_FAILURE(kill_in(row.hook, row.command, row.args, true, row.guard));
    // The user removes the lock file the killed Git left, as the window offers.
    auto locks = git::find_lock_files(repo, git::system_git());
    ASSERT_TRUE(locks) << locks.error();
    for (const git::LockFile& lock : locks.value()) fs::remove(lock.path);
    ASSERT_EQ(status()["pickInterrupted"], true);
    write_file(repo + "/" + row.path, "written again by the user\n");
    const std::string index = git_out(repo, {"ls-files", "-s"});
    const std::string shown_by_git = git_out(repo, {"status", "--porcelain"});
    const auto before = testsupport::tree_snapshot(repo);

    auto aborted = app.call("abort_cherry_pick", repo_arg());
    ASSERT_FALSE(aborted) << aborted.value().dump();
    EXPECT_EQ(aborted.error_kind(), ErrKind::WouldOverwrite);
    EXPECT_EQ(aborted.error(), fmt::format("No se puede abortar el {0} sin perder lo que cambiaste en «{1}» después de "
                                           "que se preparara. Guarda esos cambios en otro sitio (por ejemplo, en un "
                                           "stash) y vuelve a abortar, o termina el {0} conservando el índice y tus "
                                           "archivos tal como están.",
                                           row.verb, row.path));
    EXPECT_TRUE(testsupport::tree_snapshot(repo) == before) << "the refusal changed something";
    EXPECT_EQ(status()["pickInterrupted"], true);

    auto ended = app.call("abort_cherry_pick", Json{{"repoPath", repo}, {"keepChanges", true}});
    ASSERT_TRUE(ended) << ended.error();
    EXPECT_EQ(ended.value(), fmt::format("El {} terminó sin volver atrás: el índice y tus archivos quedan tal como "
                                         "estaban.",
                                         row.verb));
    EXPECT_EQ(git_out(repo, {"ls-files", "-s"}), index);
    EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), shown_by_git);
    EXPECT_EQ(read_file(repo + "/" + row.path), "written again by the user\n");
    expect_user_files_kept();
    EXPECT_EQ(tip("main"), start);
    EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/main");
    EXPECT_FALSE(fs::exists(merge_message()));
    EXPECT_FALSE(fs::exists(pick_file()));
    expect_no_pick_shown();
  }
}

// The message worked out before a pick, by which a file a killed one left is told, is the one
// Git writes to its message file, byte for byte: a cherry-pick's (a message with a body), a
// revert's, and a merge's revert to either of its parents.
TEST_F(InterruptedPickTest, TheMessageWorkedOutBeforeAPickIsTheOneGitWrites) {
  const std::string with_body = commit_on("side", {{"b.txt", "b\n"}}, "a subject\n\nand a body\n");
  commit_files(repo, {{"m.txt", "on main\n"}}, "on main");
  git_out(repo, {"merge", "-q", "--no-ff", "-m", "merge the side", "side"});
  const std::string merged = tip("main");
  struct Row {
    const char* verb;
    std::string commit;
    std::optional<std::uint64_t> mainline;
  };
  const Row rows[] = {
      {"cherry-pick", picked, std::nullopt}, {"cherry-pick", with_body, std::nullopt},
      {"revert", reverted, std::nullopt},    {"revert", with_body, std::nullopt},
      {"revert", merged, std::uint64_t{1}},  {"revert", merged, std::uint64_t{2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.verb) + " " + row.commit + (row.mainline ? " -m" : ""));
    git_out(repo, {"reset", "-q", "--hard", row.verb == std::string("revert") ? merged : start});
    std::vector<std::string> args = {row.verb, "--no-commit"};
    if (row.mainline) args.insert(args.end(), {"-m", std::to_string(*row.mainline)});
    args.push_back(row.commit);
    git_out(repo, args);
    const std::optional<std::string> expected =
        git::pick_message(repo, git::PickRun{row.verb, row.commit, true, row.mainline}, git::system_git());
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(*expected, read_file(merge_message()));
    git_out(repo, {"reset", "-q", "--hard"});
  }
}

// The continue of a stop the user resolved and staged, killed with its Git in the commit-msg
// hook: Git's state stays and so does the resolution. Whichever way out the window then offers,
// with or without lock files a dead Git left (each refused with nothing changed, then removed as
// the user would), the resolution is committed as the pick, or the abort ends exactly at the
// pick's start; the user's own files come through either way.
TEST_F(InterruptedPickTest, AContinueKilledInItsCommitKeepsTheResolution) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  struct Row {
    const char* way;
    bool locks;
  };
  const Row rows[] = {
      {"continue_cherry_pick", false},
      {"continue_cherry_pick", true},
      {"abort_cherry_pick", false},
      {"abort_cherry_pick", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.way) + (row.locks ? ", stale locks" : ""));
    git_out(repo, {"reset", "-q", "--keep", start});
    ASSERT_FALSE(app.call("cherry_pick_commit", Json{{"repoPath", repo}, {"commitHash", conflicting}}));
    write_file(repo + "/c.txt", "merged\n");
    git_out(repo, {"add", "--", "c.txt"});
    ASSERT_NO_FATAL_FAILURE(kill_in("commit-msg", "continue_cherry_pick", repo_arg(), true));
    ASSERT_EQ(tip("main"), start);
    ASSERT_TRUE(has_state("CHERRY_PICK_HEAD"));
    ASSERT_EQ(git_out(repo, {"status", "--porcelain"}), " M a.txt\nM  c.txt\n?? untracked.txt\n");

    const Json shown = status();
    EXPECT_EQ(shown["cherryPickInProgress"], true) << shown.dump();
    EXPECT_EQ(shown["pickInterrupted"], false) << shown.dump();

    if (row.locks)
      for (const char* lock : {"index.lock", "HEAD.lock", "CHERRY_PICK_HEAD.lock", "refs/heads/main.lock"})
        write_file(repo + "/.git/" + lock, "");
    Result<Json> answer = app.call(row.way, repo_arg());
    for (int refused = 0; !answer && answer.error_kind() == ErrKind::Locked && refused < 4; ++refused) {
      const std::string staged = git_out(repo, {"ls-files", "-s"});
      EXPECT_TRUE(row.locks) << answer.error();
      EXPECT_EQ(tip("main"), start);
      EXPECT_TRUE(has_state("CHERRY_PICK_HEAD"));
      EXPECT_EQ(read_file(repo + "/c.txt"), "merged\n");
      const std::size_t open = answer.error().find("«.git/");
      ASSERT_NE(open, std::string::npos) << answer.error();
      const std::size_t from = open + std::string("«").size();
      const std::string named = answer.error().substr(from, answer.error().find("»", from) - from);
      ASSERT_TRUE(fs::remove(repo + "/" + named)) << named;
      EXPECT_EQ(git_out(repo, {"ls-files", "-s"}), staged);
      answer = app.call(row.way, repo_arg());
    }
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_FALSE(has_state("CHERRY_PICK_HEAD"));
    EXPECT_FALSE(fs::exists(pick_file()));
    EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/main");
    if (std::string(row.way) == "continue_cherry_pick") {
      EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "main^1"})), start);
      EXPECT_EQ(git_out(repo, {"show", "main:c.txt"}), "merged\n");
      EXPECT_EQ(read_file(repo + "/c.txt"), "merged\n");
      EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), " M a.txt\n?? untracked.txt\n");
      expect_user_files_kept();
    } else {
      expect_at_the_start();
      EXPECT_EQ(read_file(repo + "/c.txt"), "ours\n");
    }
    expect_no_pick_shown();
  }
}

// A pick that ends, whatever it answers, leaves no record behind.
TEST_F(InterruptedPickTest, APickThatEndsLeavesNoRecord) {
  auto picked_now = app.call("cherry_pick_commit", Json{{"repoPath", repo}, {"commitHash", picked}});
  ASSERT_TRUE(picked_now) << picked_now.error();
  EXPECT_FALSE(fs::exists(pick_file()));
  commit_files(repo, {{"r.txt", "changed meanwhile\n"}}, "conflicts with the revert");
  auto conflicted =
      app.call("revert_commit", Json{{"repoPath", repo}, {"commitHash", reverted}, {"mainline", nullptr}});
  ASSERT_FALSE(conflicted);
  EXPECT_TRUE(has_state("REVERT_HEAD"));
  EXPECT_FALSE(fs::exists(pick_file()));
  EXPECT_EQ(status()["pickInterrupted"], false);
}

}  // namespace
}  // namespace tw::wttest
