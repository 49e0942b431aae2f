// Every way out of a rebase (continue, skip, abort) and every start pass one gate before Git
// runs: a lock file a dead Git left refuses them with the lock's sentence and changes nothing; a
// step Git lost or left half applied leaves only the abort, which skip respects too; and the
// abort gets the user back to the start even where Git had begun writing a step's files.
#include <gtest/gtest.h>

#include <sstream>

#include "killed_rebase_support.h"
#include "rebase_test_support.h"

namespace tw::rebasetest {
namespace {

class WayOutGateTest : public RebaseTest {
 protected:
  void SetUp() override {
    RebaseTest::SetUp();
    git_out(repo, {"config", "core.hooksPath", hooks});
  }

  Json answer(const std::string& name, const Json& args) { return Json::parse(invoke(name, args.dump())); }

  std::string state_file(const std::string& name) { return rebase_state_file(repo, name); }
  void mark_next_step_done() { rebasetest::mark_next_step_done(repo); }

  // Holds Git in the hook `hook_name` at its `hold_at`-th run, in `command` (a rebase of
  // "feature" the application starts in place), then kills the application and Git.
  void kill_in_step(int hold_at, const std::string& command, const Json& args,
                    const std::string& hook_name = "post-commit") {
    CountedHook hook(hooks, hook_name, dir / "marks");
    ASSERT_TRUE(kill_runner_and_git_in(hook, hold_at, command, args.dump()));
  }

  // Git run as a user runs it in a terminal, in the repository, with this process's settings;
  // its process number, -1 when it could not start.
  pid_t start_terminal_git(std::vector<std::string> args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, repo.c_str());
    args.insert(args.begin(), platform::find_git_executable());
    std::vector<char*> argv;
    for (std::string& word : args) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
  }

  // Waits for Git started by start_terminal_git and says whether it ended well by itself.
  bool ends_well(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // Continue and skip are refused with the pending check's reason; nothing moves.
  void expect_only_the_abort(const std::string& before) {
    const Json pending = answer("get_pending_rebase", Json{{"repoPath", repo}});
    ASSERT_TRUE(pending.contains("ok") && pending["ok"].is_object()) << pending.dump();
    EXPECT_EQ(pending["ok"]["status"], "interrupted") << pending.dump();
    const std::string reason = pending["ok"]["failureDetail"].get<std::string>();
    EXPECT_NE(reason.find("aborta el rebase"), std::string::npos) << reason;
    for (const char* way : {"continue_rebase", "skip_rebase"}) {
      const Json refused = answer(way, repo_args());
      ASSERT_TRUE(refused.contains("error")) << way << " " << refused.dump();
      EXPECT_EQ(refused["error"], reason) << way;
      EXPECT_EQ(tip("feature"), before) << way;
    }
  }

  void expect_aborted_to(const std::string& before) {
    const Json aborted = answer("abort_rebase", repo_args());
    ASSERT_TRUE(aborted.contains("ok")) << aborted.dump();
    EXPECT_EQ(aborted["ok"]["status"], "aborted") << aborted.dump();
    EXPECT_EQ(tip("feature"), before);
    EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/feature");
    EXPECT_FALSE(fs::exists(state_file("")));
    EXPECT_EQ(git_out(repo, {"status", "--porcelain", "--untracked-files=all"}), "?? mine.txt\n");
    EXPECT_TRUE(stored().empty());
  }

  std::string hooks = dir / "hooks";
};

// A step lost out of order (here the second of the todo list) cannot be put back: skip would
// pass over it as continue would, so both are refused, and the abort gives the branch back.
TEST_F(WayOutGateTest, SkipNeverPassesOverALostStep) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const std::vector<std::string> hashes = four_step_feature();
  git_out(repo, {"checkout", "-q", "feature"});
  const std::string before = tip("feature");
  Json args = rebase_args("feature", "main");
  args["plan"] = Json::array();
  for (const std::string& hash : hashes) args["plan"].push_back(plan_item(hash, "pick"));
  kill_in_step(1, "interactive_rebase", args);
  write_file(repo + "/mine.txt", "the user's own\n");
  // Git loses the step after the next one.
  std::istringstream todo(read_file(state_file("git-rebase-todo")));
  std::string kept;
  int steps = 0;
  for (std::string line; std::getline(todo, line);) {
    const bool step = !line.empty() && std::isalpha(static_cast<unsigned char>(line.front()));
    if (step && steps++ == 1) continue;
    kept += line + "\n";
  }
  write_file(state_file("git-rebase-todo"), kept);

  expect_only_the_abort(before);
  expect_aborted_to(before);
  EXPECT_EQ(messages("main", "feature"),
            (std::vector<std::string>{"Feature step 1", "Feature step 2", "Feature step 3", "Feature step 4"}));
}

// Git killed while it wrote a step into the work tree: the step is in the done list, its new
// file in the work tree, the index not yet written and its lock left. Only the abort is offered;
// it waits for the lock's removal, then moves the file Git wrote aside (it holds exactly what
// the step writes), keeps the user's, and gives the branch back; a new rebase then works.
TEST_F(WayOutGateTest, TheAbortUndoesAStepGitLeftHalfWritten) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  four_step_feature();
  git_out(repo, {"checkout", "-q", "feature"});
  const std::string before = tip("feature");
  kill_in_step(2, "rebase_branches", rebase_args("feature", "main"));
  write_file(repo + "/mine.txt", "the user's own\n");
  mark_next_step_done();
  write_file(repo + "/f3.txt", "f3\n");
  write_file(repo + "/.git/index.lock", "");

  // The lock is refused first, by every way out, and listed; the user removes it.
  for (const char* way : {"continue_rebase", "skip_rebase", "abort_rebase"}) {
    const Json refused = answer(way, repo_args());
    ASSERT_TRUE(refused.contains("error")) << way << " " << refused.dump();
    EXPECT_EQ(refused["kind"], "locked") << way << " " << refused.dump();
    EXPECT_NE(refused["error"].get<std::string>().find(".git/index.lock"), std::string::npos) << refused.dump();
  }
  const Json locks = answer("list_lock_files", Json{{"repoPath", repo}});
  ASSERT_TRUE(locks.contains("ok")) << locks.dump();
  ASSERT_EQ(locks["ok"].size(), 1u) << locks.dump();
  EXPECT_EQ(locks["ok"][0]["name"], ".git/index.lock") << locks.dump();
  fs::remove(repo + "/.git/index.lock");

  const Json pending = answer("get_pending_rebase", Json{{"repoPath", repo}});
  ASSERT_TRUE(pending.contains("ok") && pending["ok"].is_object()) << pending.dump();
  EXPECT_NE(pending["ok"]["failureDetail"].get<std::string>().find("empezó a aplicar"), std::string::npos)
      << pending.dump();
  expect_only_the_abort(before);
  expect_aborted_to(before);
  EXPECT_EQ(read_file(repo + "/mine.txt"), "the user's own\n");

  // A rebase starts only from a clean work tree: the user puts their file away first.
  fs::remove(repo + "/mine.txt");
  const Json again = answer("rebase_branches", rebase_args("feature", "main"));
  ASSERT_TRUE(again.contains("ok")) << again.dump();
  EXPECT_EQ(again["ok"]["status"], "completed") << again.dump();
}

// A file in the way that is not what the rebase wrote is the user's: the abort leaves it and
// says why it cannot go on.
TEST_F(WayOutGateTest, TheAbortNeverRemovesAFileOfTheUsers) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  four_step_feature();
  git_out(repo, {"checkout", "-q", "feature"});
  const std::string before = tip("feature");
  kill_in_step(2, "rebase_branches", rebase_args("feature", "main"));
  mark_next_step_done();
  write_file(repo + "/f3.txt", "the user wrote this meanwhile\n");

  const Json refused = answer("abort_rebase", repo_args());
  ASSERT_TRUE(refused.contains("error")) << refused.dump();
  EXPECT_EQ(refused["kind"], "would-overwrite") << refused.dump();
  EXPECT_EQ(read_file(repo + "/f3.txt"), "the user wrote this meanwhile\n");
  EXPECT_EQ(tip("feature"), before);
}

// Git killed inside a conflicting pick before it wrote its stop files: the index holds the
// conflicts of a step Git never stopped on. The pending check says at once that only the abort
// is left, before the user resolves anything.
TEST_F(WayOutGateTest, AConflictGitNeverStoppedOnLeavesOnlyTheAbortFromTheStart) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  commit_on("feature", {{"f1.txt", "f1\n"}}, "Feature step 1");
  commit_on("feature", {{"a.txt", "one\nFEATURE\nthree\n"}}, "Feature step 2");
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main moves");
  git_out(repo, {"checkout", "-q", "feature"});
  const std::string before = tip("feature");
  const Json stopped = answer("rebase_branches", rebase_args("feature", "main"));
  ASSERT_TRUE(stopped.contains("ok")) << stopped.dump();
  ASSERT_EQ(stopped["ok"]["status"], "conflicted") << stopped.dump();
  write_file(repo + "/mine.txt", "the user's own\n");
  // What Git writes only once the conflicts are in the index; REBASE_HEAD and the author it
  // wrote as it began the step stay.
  for (const char* name : {"stopped-sha", "message", "patch"}) fs::remove(state_file(name));

  expect_only_the_abort(before);
  expect_aborted_to(before);
}

// Git killed between the files of its stop on a conflict: "stopped-sha" written, but not the
// message, or the author script gone. The stop is not taken for a whole one: before the user
// resolves anything the pending check says only the abort is left, a continue after the user's
// resolution is refused with that reason rather than failing in Git on every press, and the
// abort gives the branch back, in place and in a temporary worktree alike.
TEST_F(WayOutGateTest, AStopGitWroteOnlyInPartLeavesOnlyTheAbortFromTheStart) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  commit_on("feature", {{"f1.txt", "f1\n"}}, "Feature step 1");
  commit_on("feature", {{"a.txt", "one\nFEATURE\nthree\n"}}, "Feature step 2");
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main moves");
  const std::string before = tip("feature");
  struct Row {
    const char* what;
    bool isolated;
    const char* missing;  // the stop file Git had not written
  };
  const Row rows[] = {{"in place, no message", false, "message"},
                      {"in place, no author script", false, "author-script"},
                      {"isolated, no message", true, "message"},
                      {"isolated, no author script", true, "author-script"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    git_out(repo, {"checkout", "-q", row.isolated ? "main" : "feature"});
    const Json stopped = answer("rebase_branches", rebase_args("feature", "main"));
    ASSERT_TRUE(stopped.contains("ok")) << stopped.dump();
    ASSERT_EQ(stopped["ok"]["status"], "conflicted") << stopped.dump();
    ASSERT_EQ(stored().size(), 1u);
    const std::string folder = stored()[0].temporary_worktree_path.value_or(repo);
    ASSERT_TRUE(fs::exists(rebase_state_file(folder, "stopped-sha")));
    ASSERT_TRUE(fs::remove(rebase_state_file(folder, row.missing)));

    const Json pending = answer("get_pending_rebase", Json{{"repoPath", repo}});
    ASSERT_TRUE(pending.contains("ok") && pending["ok"].is_object()) << pending.dump();
    EXPECT_EQ(pending["ok"]["status"], "interrupted") << pending.dump();
    const std::string reason =
        pending["ok"]["failureDetail"].is_string() ? pending["ok"]["failureDetail"].get<std::string>() : std::string();
    EXPECT_NE(reason.find("aborta el rebase"), std::string::npos) << pending.dump();
    // The user resolves the conflict all the same: no continue takes it, each says why.
    write_file(folder + "/a.txt", "one\nBOTH\nthree\n");
    git_out(folder, {"add", "a.txt"});
    for (int press = 0; press < 2; ++press) {
      const Json refused = answer("continue_rebase", repo_args());
      ASSERT_TRUE(refused.contains("error")) << refused.dump();
      EXPECT_EQ(refused["error"], reason) << refused.dump();
    }
    EXPECT_EQ(tip("feature"), before);

    const Json aborted = answer("abort_rebase", repo_args());
    ASSERT_TRUE(aborted.contains("ok")) << aborted.dump();
    EXPECT_EQ(aborted["ok"]["status"], "aborted") << aborted.dump();
    EXPECT_EQ(tip("feature"), before);
    EXPECT_TRUE(stored().empty());
    EXPECT_FALSE(fs::exists(rebase_state_file(repo, "")));
    EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})),
              row.isolated ? "refs/heads/main" : "refs/heads/feature");
    EXPECT_EQ(git_out(repo, {"status", "--porcelain", "--untracked-files=all"}), "");
  }
}

// Git killed in a squash after it staged the squashed change and before it amended the commit
// (held in the prepare-commit-msg hook of that amend): continue cannot commit it (Git has no
// message for it) and skip would drop the squashed commit, so only the abort is left.
TEST_F(WayOutGateTest, ASquashGitDiedInLeavesOnlyTheAbort) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const std::vector<std::string> hashes = four_step_feature();
  git_out(repo, {"checkout", "-q", "feature"});
  const std::string before = tip("feature");
  Json args = rebase_args("feature", "main");
  args["plan"] = Json::array({plan_item(hashes[0], "pick"), plan_item(hashes[1], "squash"),
                              plan_item(hashes[2], "reword", "Reworded step 3"), plan_item(hashes[3], "pick")});
  kill_in_step(2, "interactive_rebase", args, "prepare-commit-msg");
  write_file(repo + "/mine.txt", "the user's own\n");
  ASSERT_NE(git_status(repo, {"diff", "--cached", "--quiet"}), 0) << "the squashed change is staged";

  expect_only_the_abort(before);
  expect_aborted_to(before);
}

// Lock files of every kind a dead Git may leave, planted before a start or a continue: the run
// is refused before Git runs, names the lock, and leaves nothing behind (no cherry-pick, no
// step done, the branch where it was); once the lock is gone the same call completes.
TEST_F(WayOutGateTest, ALeftLockRefusesEveryStartAndContinueBeforeGitRuns) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const std::vector<std::string> locks = {"index.lock",
                                          "HEAD.lock",
                                          "ORIG_HEAD.lock",
                                          "packed-refs.lock",
                                          "REBASE_HEAD.lock",
                                          "MERGE_HEAD.lock",
                                          "CHERRY_PICK_HEAD.lock",
                                          "AUTO_MERGE.lock",
                                          "refs/heads/feature.lock",
                                          "refs/heads/main.lock"};
  const std::vector<std::string> hashes = four_step_feature();
  git_out(repo, {"checkout", "-q", "feature"});
  const std::string before = tip("feature");
  for (const std::string& lock : locks) {
    SCOPED_TRACE(lock);
    const std::string path = repo + "/.git/" + lock;
    write_file(path, "");
    Json interactive = rebase_args("feature", "main");
    interactive["plan"] = Json::array({plan_item(hashes[0], "reword", "Reworded step 1"), plan_item(hashes[1], "pick"),
                                       plan_item(hashes[2], "pick"), plan_item(hashes[3], "pick")});
    for (const Json& start : {rebase_args("feature", "main"), interactive}) {
      const Json refused = answer(start.contains("plan") ? "interactive_rebase" : "rebase_branches", start);
      ASSERT_TRUE(refused.contains("error")) << refused.dump();
      EXPECT_EQ(refused["kind"], "locked") << refused.dump();
      EXPECT_NE(refused["error"].get<std::string>().find(lock), std::string::npos) << refused.dump();
      EXPECT_EQ(tip("feature"), before);
      EXPECT_FALSE(fs::exists(state_file(""))) << refused.dump();
      EXPECT_NE(git_status(repo, {"rev-parse", "-q", "--verify", "CHERRY_PICK_HEAD"}), 0);
      EXPECT_TRUE(stored().empty());
    }
    const Json merge =
        answer("merge_branches",
               Json{{"repoPath", repo}, {"sourceBranch", "main"}, {"targetBranch", "feature"}, {"strategy", "no-ff"}});
    ASSERT_TRUE(merge.contains("error")) << merge.dump();
    EXPECT_EQ(merge["kind"], "locked") << merge.dump();
    EXPECT_EQ(tip("feature"), before);
    fs::remove(path);
  }
  const Json started = answer("rebase_branches", rebase_args("feature", "main"));
  ASSERT_TRUE(started.contains("ok")) << started.dump();
  EXPECT_EQ(started["ok"]["status"], "completed") << started.dump();
}

// A lock left while a rebase waits for its user: continue and skip are refused before Git runs,
// the pending check repairs nothing meanwhile and says why, and once the lock is gone the
// continue completes.
TEST_F(WayOutGateTest, ALeftLockRefusesTheContinueOfAStoppedRebase) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  commit_on("feature", {{"a.txt", "one\nFEATURE\nthree\n"}}, "Feature step 1");
  commit_on("feature", {{"f2.txt", "f2\n"}}, "Feature step 2");
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main moves");
  git_out(repo, {"checkout", "-q", "feature"});
  const Json stopped = answer("rebase_branches", rebase_args("feature", "main"));
  ASSERT_TRUE(stopped.contains("ok")) << stopped.dump();
  ASSERT_EQ(stopped["ok"]["status"], "conflicted") << stopped.dump();
  write_file(repo + "/a.txt", "one\nBOTH\nthree\n");
  git_out(repo, {"add", "a.txt"});
  for (const std::string lock : {"packed-refs.lock", "CHERRY_PICK_HEAD.lock", "rebase-merge/git-rebase-todo.lock"}) {
    SCOPED_TRACE(lock);
    const std::string path = repo + "/.git/" + lock;
    write_file(path, "");
    const std::string done = read_file(state_file("done"));
    for (const char* way : {"continue_rebase", "skip_rebase"}) {
      const Json refused = answer(way, repo_args());
      ASSERT_TRUE(refused.contains("error")) << refused.dump();
      EXPECT_EQ(refused["kind"], "locked") << refused.dump();
    }
    const Json pending = answer("get_pending_rebase", Json{{"repoPath", repo}});
    EXPECT_NE(pending["ok"]["failureDetail"].get<std::string>().find(lock), std::string::npos) << pending.dump();
    EXPECT_EQ(read_file(state_file("done")), done);
    EXPECT_NE(git_status(repo, {"rev-parse", "-q", "--verify", "CHERRY_PICK_HEAD"}), 0);
    fs::remove(path);
  }
  const Json continued = answer("continue_rebase", repo_args());
  ASSERT_TRUE(continued.contains("ok")) << continued.dump();
  EXPECT_EQ(continued["ok"]["status"], "completed") << continued.dump();
  EXPECT_EQ(messages("main", "feature"), (std::vector<std::string>{"Feature step 1", "Feature step 2"}));
  EXPECT_NE(git_status(repo, {"rev-parse", "-q", "--verify", "CHERRY_PICK_HEAD"}), 0);
}

// An isolated merge or rebase waits in its temporary worktree, whose branches, tags and
// packed-refs live in the folder all worktrees share: a lock a dead Git left there refuses its
// continue (and skip) before Git runs, with nothing done; once it is gone the continue ends it.
TEST_F(WayOutGateTest, ALockInTheSharedFolderRefusesTheContinueOfAnIsolatedOperation) {
  struct IsolatedCase {
    const char* name;
    const char* start;
    std::vector<const char*> ways;
    const char* branch;  // the branch the operation writes when it ends
  };
  const std::vector<IsolatedCase> cases = {
      {"merge", "merge_branches", {"continue_merge"}, "release"},
      {"rebase", "rebase_branches", {"continue_rebase", "skip_rebase"}, "topic"},
  };
  commit_files(repo, {{"base.txt", "base\n"}}, "base");
  for (const IsolatedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string topic = c.name + std::string("-topic");
    const std::string other = c.name + std::string("-other");
    commit_on(topic, {{"base.txt", "topic\n"}}, "topic");
    commit_on(other, {{"base.txt", "other\n"}}, "other");
    const Json start = std::string(c.start) == "merge_branches"
                           ? Json{{"repoPath", repo}, {"sourceBranch", topic}, {"targetBranch", other}}
                           : rebase_args(topic, other);
    const Json started = answer(c.start, start);
    ASSERT_TRUE(started.contains("ok")) << started.dump();
    ASSERT_EQ(started["ok"]["status"], "conflicted") << started.dump();
    const std::string folder = started["ok"]["operation"]["temporaryWorktreePath"];
    write_file(folder + "/base.txt", "resolved\n");
    git_out(folder, {"add", "base.txt"});
    const std::string written = std::string(c.name) == "merge" ? other : topic;
    const std::string before = tip(written);
    for (const std::string& lock :
         std::vector<std::string>{"packed-refs.lock", "refs/heads/" + written + ".lock", "config.lock"}) {
      SCOPED_TRACE(lock);
      const std::string path = repo + "/.git/" + lock;
      write_file(path, "");
      for (const char* way : c.ways) {
        const Json refused = answer(way, repo_args());
        ASSERT_TRUE(refused.contains("error")) << way << " " << refused.dump();
        EXPECT_EQ(refused["kind"], "locked") << way << " " << refused.dump();
        EXPECT_NE(refused["error"].get<std::string>().find(".git/" + lock), std::string::npos) << refused.dump();
      }
      EXPECT_EQ(tip(written), before);
      EXPECT_EQ(read_file(folder + "/base.txt"), "resolved\n");
      fs::remove(path);
    }
    const Json continued = answer(c.ways.front(), repo_args());
    ASSERT_TRUE(continued.contains("ok")) << continued.dump();
    EXPECT_EQ(continued["ok"]["status"], "completed") << continued.dump();
    EXPECT_NE(tip(written), before);
    EXPECT_EQ(git_out(repo, {"show", "refs/heads/" + written + ":base.txt"}), "resolved\n");
  }
}

// A reword Git was killed in before it changed the message, with a lock left: the pending check
// does not try the amend while the lock stands, and once it is gone the planned message is
// given: no continue passes the reword with its old message.
TEST_F(WayOutGateTest, AStoppedRewordGetsItsMessageOnceTheLockIsGone) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const std::vector<std::string> hashes = four_step_feature();
  git_out(repo, {"checkout", "-q", "feature"});
  Json args = rebase_args("feature", "main");
  args["plan"] = Json::array({plan_item(hashes[0], "pick"), plan_item(hashes[1], "reword", "Reworded step 2"),
                              plan_item(hashes[2], "fixup"), plan_item(hashes[3], "squash")});
  kill_in_step(2, "interactive_rebase", args);
  write_file(repo + "/.git/index.lock", "");

  const Json pending = answer("get_pending_rebase", Json{{"repoPath", repo}});
  ASSERT_TRUE(pending.contains("ok") && pending["ok"].is_object()) << pending.dump();
  EXPECT_NE(pending["ok"]["failureDetail"].get<std::string>().find("index.lock"), std::string::npos) << pending.dump();
  EXPECT_EQ(answer("continue_rebase", repo_args())["kind"], "locked");
  fs::remove(repo + "/.git/index.lock");

  // One continue: it gives the reword its message first, then Git runs the fixup and the squash
  // (their messages come from the plan's editor, which never stops) and the rebase is done.
  const Json continued = answer("continue_rebase", repo_args());
  ASSERT_TRUE(continued.contains("ok")) << continued.dump();
  EXPECT_EQ(continued["ok"]["status"], "completed") << continued.dump();
  EXPECT_NE(continued["ok"]["output"].get<std::string>().find(
                "pero se detuvo antes de cambiar su mensaje. Se le dio el mensaje del plan."),
            std::string::npos)
      << continued.dump();
  EXPECT_TRUE(stored().empty());
  const std::vector<std::string> got = messages("main", "feature");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "Feature step 1");
  EXPECT_EQ(got[1].rfind("Reworded step 2", 0), 0u) << got[1];
  EXPECT_NE(got[1].find("Feature step 4"), std::string::npos) << got[1];
}

// A rebase started outside the application (in a terminal) while its Git still works, held here
// in a post-commit hook as a slow hook or an "exec" step holds it: the pending check answers it
// as waiting, every way out refuses before Git runs, and once Git ends there is nothing pending.
TEST_F(WayOutGateTest, ARebaseStartedInATerminalWaitsWhileItsGitWorks) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  four_step_feature();
  git_out(repo, {"checkout", "-q", "feature"});
  CountedHook hook(hooks, "post-commit", dir / "marks");
  hook.arm(2);
  const pid_t terminal_git = start_terminal_git({"rebase", "main"});
  ASSERT_GT(terminal_git, 0);
  ASSERT_TRUE(hook.wait_started());

  const Json pending = answer("get_pending_rebase", Json{{"repoPath", repo}});
  ASSERT_TRUE(pending.contains("ok") && pending["ok"].is_object()) << pending.dump();
  EXPECT_EQ(pending["ok"]["status"], "waiting") << pending.dump();
  EXPECT_EQ(pending["ok"]["branchToRewrite"], "feature") << pending.dump();
  for (const char* way : {"continue_rebase", "skip_rebase", "abort_rebase"}) {
    const Json refused = answer(way, repo_args());
    ASSERT_TRUE(refused.contains("error")) << way << " " << refused.dump();
    EXPECT_EQ(refused["kind"], "locked") << way << " " << refused.dump();
  }
  EXPECT_TRUE(stored().empty());

  hook.let_go();
  EXPECT_TRUE(ends_well(terminal_git));
  EXPECT_EQ(invoke("get_pending_rebase", Json{{"repoPath", repo}}.dump()), R"({"ok":null})");
  EXPECT_EQ(messages("main", "feature"),
            (std::vector<std::string>{"Feature step 1", "Feature step 2", "Feature step 3", "Feature step 4"}));
}

// The same for a merge run in a terminal, held in its prepare-commit-msg hook (its MERGE_HEAD is
// written by then): waiting, continue and abort refused, and nothing pending once Git ends.
TEST_F(WayOutGateTest, AMergeStartedInATerminalWaitsWhileItsGitWorks) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  four_step_feature();
  const std::string before = tip("main");
  CountedHook hook(hooks, "prepare-commit-msg", dir / "marks");
  hook.arm();
  const pid_t terminal_git = start_terminal_git({"merge", "--no-ff", "--no-edit", "feature"});
  ASSERT_GT(terminal_git, 0);
  ASSERT_TRUE(hook.wait_started());

  const Json pending = answer("get_pending_merge", Json{{"repoPath", repo}});
  ASSERT_TRUE(pending.contains("ok") && pending["ok"].is_object()) << pending.dump();
  EXPECT_EQ(pending["ok"]["status"], "waiting") << pending.dump();
  for (const char* way : {"continue_merge", "abort_merge"}) {
    const Json refused = answer(way, repo_args());
    ASSERT_TRUE(refused.contains("error")) << way << " " << refused.dump();
    EXPECT_EQ(refused["kind"], "locked") << way << " " << refused.dump();
  }
  EXPECT_EQ(tip("main"), before);

  hook.let_go();
  EXPECT_TRUE(ends_well(terminal_git));
  EXPECT_EQ(invoke("get_pending_merge", Json{{"repoPath", repo}}.dump()), R"({"ok":null})");
  EXPECT_EQ(trimmed(git_out(repo, {"log", "-1", "--format=%P", "main"})), before + " " + tip("feature"));
}

}  // namespace
}  // namespace tw::rebasetest
