// A continue or a skip of a rebase killed with its Git right after Git committed a step, or at any
// other of Git's deletions around that commit, and the user's work staged afterwards. Git's
// continue commits whatever is staged before it takes the next step, under the message of the
// step it stopped on: once that step has its commit, the user's work would be a second commit of
// the step. The step Git committed is recognised, the user's staged work is never committed under
// a step's message and never lost, a Git state file of the pick the rebase was taking is not
// offered as a cherry-pick of its own, and every refusal is the application's Spanish sentence
// naming the staged files and the way out that keeps them.
#include <gtest/gtest.h>

#include <sstream>
#include <utility>

#include "../../support/tree_snapshot.h"
#include "killed_rebase_support.h"
#include "rebase_test_support.h"

namespace tw::rebasetest {
namespace {

const std::string kWork = "trabajo del usuario\n";
const std::string kBase = "base cambiada por el usuario\n";

// The sentence of a continue refused over staged work Git would take as no step: the step Git
// committed, or a stop Git no longer keeps; then the way out (a stash, the continue, the stash
// applied).
const std::string kWayOut =
    "Guárdalos en un stash, continúa el rebase y aplica después ese stash para recuperarlos tal como están.";

class CommittedStepTest : public RebaseTest {
 protected:
  // main with base.txt and shared.txt, then shared.txt changed ("Main"); topic from the first
  // commit with Topic 1 (t1.txt), Topic 2 (shared.txt, clashing with main) and Topic 3 (t3.txt),
  // checked out and rebased onto main by the application, which stops on Topic 2. With
  // `resolve`, the conflict is resolved and staged.
  void stop_rebase(bool resolve) {
    init_with_identity(repo);
    commit_files(repo, {{"base.txt", "base\n"}, {"shared.txt", "compartido\n"}}, "Base");
    git_out(repo, {"checkout", "-q", "-b", "topic"});
    commit_files(repo, {{"t1.txt", "1\n"}}, "Topic 1");
    commit_files(repo, {{"shared.txt", "de topic\n"}}, "Topic 2");
    commit_files(repo, {{"t3.txt", "3\n"}}, "Topic 3");
    git_out(repo, {"checkout", "-q", "main"});
    commit_files(repo, {{"shared.txt", "de main\n"}}, "Main");
    git_out(repo, {"checkout", "-q", "topic"});
    const Json started = Json::parse(invoke("rebase_branches", rebase_args("topic", "main").dump()));
    ASSERT_EQ(started["ok"]["status"], "conflicted") << started.dump();
    if (!resolve) return;
    write_file(repo + "/shared.txt", "resuelto\n");
    git_out(repo, {"add", "--", "shared.txt"});
  }

  // main with base.txt, then m.txt ("Main"); topic from the first commit with Topic 1 (t1.txt)
  // and Topic 2 (t2.txt), checked out: a rebase with no conflict. Gives the two topic commits.
  std::pair<std::string, std::string> topic_of_two_without_conflicts() {
    init_with_identity(repo);
    commit_files(repo, {{"base.txt", "base\n"}}, "Base");
    git_out(repo, {"checkout", "-q", "-b", "topic"});
    const std::string first = commit_files(repo, {{"t1.txt", "1\n"}}, "Topic 1");
    const std::string second = commit_files(repo, {{"t2.txt", "2\n"}}, "Topic 2");
    git_out(repo, {"checkout", "-q", "main"});
    commit_files(repo, {{"m.txt", "m\n"}}, "Main");
    git_out(repo, {"checkout", "-q", "topic"});
    return {first, second};
  }

  // The stop is made once and kept whole, with the application's record of it; each round starts
  // from a copy of both at the same places, every file's time kept.
  void keep_stop() {
    copy_whole(repo, dir / "stop");
    copy_whole(data_home, dir / "stop-data");
  }
  void restore_stop() {
    fs::remove_all(repo);
    fs::remove_all(data_home);
    copy_whole(dir / "stop", repo);
    copy_whole(dir / "stop-data", data_home);
  }
  static void copy_whole(const std::string& from, const std::string& to) {
    const auto copied = run_program("/", "/bin/cp", {"-a", "--", from, to});
    ASSERT_EQ(copied.exit_code, 0) << copied.err;
  }

  // The lock files a killed Git left: the user removes them, as the refusal of each names it.
  void remove_stale_locks() {
    std::vector<fs::path> locks;
    for (const auto& entry : fs::recursive_directory_iterator(repo + "/.git"))
      if (entry.is_regular_file() && entry.path().extension() == ".lock") locks.push_back(entry.path());
    for (const fs::path& lock : locks) fs::remove(lock);
  }

  // The user's own work, staged: a new file and a change.
  void stage_work() {
    write_file(repo + "/trabajo.txt", kWork);
    write_file(repo + "/base.txt", kBase);
    git_out(repo, {"add", "--", "trabajo.txt", "base.txt"});
  }

  // The user's work is staged as they staged it, and no commit of the branch holds it.
  void expect_work_staged() {
    EXPECT_EQ(git_out(repo, {"show", ":trabajo.txt"}), kWork);
    EXPECT_EQ(git_out(repo, {"show", ":base.txt"}), kBase);
    EXPECT_EQ(read_file(repo + "/trabajo.txt"), kWork);
    EXPECT_EQ(read_file(repo + "/base.txt"), kBase);
    EXPECT_EQ(git_out(repo, {"log", "--format=%s", "main..topic", "--", "trabajo.txt"}), "");
  }

  static std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // How the user reads the step of `commit` in Git's done list: its command, the short hash and
  // the subject when the list gives one.
  std::string done_label(const std::string& commit) {
    for (const std::string& line : lines_of(read_file(rebase_state_file(repo, "done")))) {
      std::istringstream words(line);
      std::string command, listed, subject;
      words >> command >> listed;
      std::getline(words, subject);
      if (listed.empty() || commit.rfind(listed, 0) != 0) continue;
      subject.erase(0, subject.find_first_not_of(' '));
      return command + " " + commit.substr(0, 7) + (subject.empty() ? "" : " " + subject);
    }
    return "";
  }

  Json answer_of(const std::string& command, const Json& args) { return Json::parse(invoke(command, args.dump())); }

  // Takes the way out a refusal over staged work names: the work into a stash, the rebase's
  // continue (or its skip again, when a skip was cut short), the stash applied.
  void take_named_way_out(const std::string& refusal) {
    const Json stashed = answer_of("create_stash", Json{{"repoPath", repo}, {"message", "trabajo"}});
    ASSERT_TRUE(stashed.contains("ok")) << stashed.dump();
    const bool skip_again = refusal.find("omite el paso de nuevo") != std::string::npos;
    const Json ended = answer_of(skip_again ? "skip_rebase" : "continue_rebase", repo_args());
    EXPECT_EQ(ended["ok"]["status"], "completed") << ended.dump();
    const Json applied = answer_of("pop_stash", Json{{"repoPath", repo}, {"reference", "stash@{0}"}});
    EXPECT_TRUE(applied.contains("ok")) << applied.dump();
  }
};

struct KilledStep {
  const char* command;
  bool resolve;                       // the conflict is resolved and staged before the command
  std::vector<std::string> messages;  // the branch once the rebase ends as Git ends it
};

class KilledStepTest : public CommittedStepTest, public ::testing::WithParamInterface<KilledStep> {};

// Git and the application killed before each of Git's deletions under .git (its state files,
// its locks, its temporary objects, in the rebase and the commit it runs for the step) while the
// command commits a step and takes the next, up to the first after Git wrote the rewritten
// branch; then the user removes the locks the kill left and
// stages work of their own; then the window's pending check, and the way out it offers. A
// pending rebase ready to continue ends as Git ends it, directly or through the way out the
// refusal names, with no step twice, the user's work staged and in no commit, HEAD on the
// branch. The one exception is a continue killed before Git made the step's commit: the stop
// stands as it was, and the continue commits what is staged with the resolution, as any continue
// after a stop does. A step Git left half applied offers only the abort (its own tests keep the
// user's work); the continue and the pick's ways out refuse there, changing nothing.
TEST_P(KilledStepTest, TheStepGitCommittedIsNotCommittedAgainWithTheUsersWork) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const KilledStep& c = GetParam();
  const std::string killed_command = c.command;
  repo = dir / "stopped";
  ASSERT_NO_FATAL_FAILURE(stop_rebase(c.resolve));
  ASSERT_NO_FATAL_FAILURE(keep_stop());
  for (int at = 1;; ++at) {
    SCOPED_TRACE(killed_command + " killed at deletion " + std::to_string(at));
    ASSERT_NO_FATAL_FAILURE(restore_stop());
    const std::string stopped_at = head(repo);
    const std::string topic_start = tip("topic");
    std::string answer;
    if (!killed_at_deletion(killed_command, repo_args().dump(), DeletionKill{".git", at, dir / "killed", dir / "count"},
                            &answer)) {
      // Past Git's last deletion: the command ran to its end.
      ASSERT_GT(at, 1) << "the library never stopped Git";
      EXPECT_NE(answer.find(R"("status":"completed")"), std::string::npos) << answer;
      break;
    }
    // Whether Git had made a commit since it stopped: the step's, or for a skip the next one's;
    // and whether it had written the rewritten branch, after which it only removes its state
    // (GitKilledAtEachDeletionOfItsStateFolderLeavesItFinished takes each of those deletions).
    const bool committed = head(repo) != stopped_at;
    const bool rewritten = tip("topic") != topic_start;
    remove_stale_locks();
    stage_work();

    const Json status = answer_of("inspect_repository", Json{{"path", repo}});
    if (status["ok"]["rebaseInProgress"] == true) {
      EXPECT_EQ(status["ok"]["cherryPickInProgress"], false) << status.dump();
      EXPECT_EQ(status["ok"]["revertInProgress"], false) << status.dump();
    }
    const Json pending = answer_of("get_pending_rebase", Json{{"repoPath", repo}});
    ASSERT_TRUE(pending.contains("ok")) << pending.dump();
    const std::string state = pending["ok"].is_null() ? "" : pending["ok"]["status"].get<std::string>();
    if (state == "interrupted") {
      // Only where Git left something of the step besides the user's work.
      bool gits = false;
      for (const std::string& line : lines_of(git_out(repo, {"status", "--porcelain", "-uall", "--no-renames"})))
        if (line.size() > 3 && line.substr(3) != "trabajo.txt" && line.substr(3) != "base.txt") gits = true;
      EXPECT_TRUE(gits) << "the user's own work read as a step Git left half applied";
      const auto before = testsupport::tree_snapshot(repo);
      for (const char* command : {"continue_rebase", "continue_cherry_pick", "abort_cherry_pick"}) {
        const Json refused =
            answer_of(command, std::string(command) == "continue_rebase" ? repo_args() : Json{{"repoPath", repo}});
        EXPECT_TRUE(refused.contains("error")) << command << " " << refused.dump();
        EXPECT_EQ(refused.value("kind", ""), "validation") << command << " " << refused.dump();
      }
      EXPECT_TRUE(testsupport::tree_snapshot(repo) == before) << "a refusal changed something";
      expect_work_staged();
      continue;
    }

    bool committed_with_the_stop = false;
    if (!state.empty()) {
      ASSERT_EQ(state, "ready-to-continue") << pending.dump();
      const auto before = testsupport::tree_snapshot(repo);
      const Json continued = answer_of("continue_rebase", repo_args());
      if (continued.contains("error")) {
        const std::string refusal = continued["error"];
        EXPECT_EQ(continued.value("kind", ""), "would-overwrite") << continued.dump();
        EXPECT_NE(refusal.find("los cambios preparados en «base.txt», «trabajo.txt»"), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("Guárdalos en un stash"), std::string::npos) << refusal;
        EXPECT_TRUE(testsupport::tree_snapshot(repo) == before) << "the refusal changed something";
        ASSERT_NO_FATAL_FAILURE(take_named_way_out(refusal));
      } else {
        EXPECT_EQ(continued["ok"]["status"], "completed") << continued.dump();
        committed_with_the_stop = true;
        EXPECT_FALSE(committed) << "the continue committed the user's work after Git's commit of the step";
        EXPECT_EQ(killed_command, "continue_rebase") << "a skip cut short committed the user's work as its step";
      }
    }

    EXPECT_FALSE(fs::exists(repo + "/.git/rebase-merge"));
    EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/topic");
    EXPECT_EQ(messages("main", "topic"), c.messages);
    if (committed_with_the_stop) {
      EXPECT_EQ(git_out(repo, {"show", "topic~1:trabajo.txt"}), kWork);
      EXPECT_EQ(git_out(repo, {"show", "topic~1:base.txt"}), kBase);
    } else {
      expect_work_staged();
    }
    if (rewritten) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, KilledStepTest,
                         ::testing::Values(KilledStep{"continue_rebase", true, {"Topic 1", "Topic 2", "Topic 3"}},
                                           KilledStep{"skip_rebase", false, {"Topic 1", "Topic 3"}}),
                         [](const auto& info) { return std::string(info.param.command); });

// A rebase killed with its Git inside the reference-transaction hook while it takes Topic 3 (the
// step after the stop the continue commits): CHERRY_PICK_HEAD, which Git writes for each step it
// picks until the step's commit clears it, stands beside the rebase. It is the rebase's step, not
// a cherry-pick: the status reports the rebase only, and the pick's continue, abort and end
// refuse, changing nothing. With HEAD already on the step's commit, the continue refuses over
// the user's staged work in Spanish, naming the stash as the way out, and that way out ends the
// rebase keeping the work staged; with HEAD's update under way, Git left the step half applied
// and only the abort is offered.
TEST_F(CommittedStepTest, APickStateBesideARebaseIsTheRebasesOwnStep) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  struct Row {
    const char* phase;  // of HEAD's update when Git is killed
    bool step_committed;
  };
  for (const Row& row : {Row{"committed", true}, Row{"prepared", false}}) {
    SCOPED_TRACE(row.phase);
    const std::string folder = dir / (std::string("pick-") + row.phase);
    repo = folder;
    ASSERT_NO_FATAL_FAILURE(stop_rebase(true));
    const std::string hooks = folder + "-hooks";
    git_out(repo, {"config", "core.hooksPath", hooks});
    // Only HEAD's update by the rebase's own Git: the commit Git runs for the stop's step does
    // not count, the pick of the next step does.
    const std::string guard = "input=$(cat)\n[ \"$1\" = " + std::string(row.phase) +
                              " ] || exit 0\nprintf '%s\\n' \"$input\" | grep -q ' HEAD$' || exit 0\n"
                              "tr '\\0' ' ' < /proc/$PPID/cmdline | grep -q -e ' rebase ' || exit 0\n";
    CountedHook hook(hooks, "reference-transaction", folder + "-marks", guard);
    ASSERT_TRUE(kill_runner_and_git_in(hook, 1, "continue_rebase", repo_args().dump()));
    fs::remove(hooks + "/reference-transaction");
    ASSERT_TRUE(fs::exists(repo + "/.git/CHERRY_PICK_HEAD"));
    ASSERT_TRUE(fs::exists(repo + "/.git/rebase-merge"));
    remove_stale_locks();
    stage_work();

    const Json status = answer_of("inspect_repository", Json{{"path", repo}});
    EXPECT_EQ(status["ok"]["rebaseInProgress"], true) << status.dump();
    EXPECT_EQ(status["ok"]["cherryPickInProgress"], false) << status.dump();
    const Json pending = answer_of("get_pending_rebase", Json{{"repoPath", repo}});
    EXPECT_EQ(pending["ok"]["status"], row.step_committed ? "ready-to-continue" : "interrupted") << pending.dump();

    const auto before = testsupport::tree_snapshot(repo);
    const Json at = {{"repoPath", repo}};
    for (const auto& [command, args] :
         {std::pair{"continue_cherry_pick", at}, std::pair{"abort_cherry_pick", at},
          std::pair{"abort_cherry_pick", Json{{"repoPath", repo}, {"keepChanges", true}}}}) {
      const Json refused = answer_of(command, args);
      EXPECT_EQ(refused.value("kind", ""), "validation") << command << " " << refused.dump();
      EXPECT_NE(refused.value("error", "").find("el repositorio está en medio de un rebase"), std::string::npos)
          << refused.dump();
    }
    const Json continued = answer_of("continue_rebase", repo_args());
    EXPECT_TRUE(testsupport::tree_snapshot(repo) == before) << "a refusal changed something";
    expect_work_staged();
    if (!row.step_committed) {
      EXPECT_EQ(continued.value("kind", ""), "validation") << continued.dump();
      continue;
    }
    EXPECT_EQ(continued.value("kind", ""), "would-overwrite") << continued.dump();
    EXPECT_EQ(continued.value("error", ""),
              "Git ya no está detenido en ningún paso al que pertenezcan los cambios preparados en «base.txt», "
              "«trabajo.txt», y no continuará el rebase con ellos. " +
                  kWayOut)
        << continued.dump();
    ASSERT_NO_FATAL_FAILURE(take_named_way_out(continued.value("error", "")));
    EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"Topic 1", "Topic 2", "Topic 3"}));
    EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/topic");
    EXPECT_FALSE(fs::exists(repo + "/.git/CHERRY_PICK_HEAD"));
    expect_work_staged();
  }
}

// A reword killed with its Git right after the step's commit, before the new message: the
// window's pending check gives the step its planned message as Git would have, with the message
// only; the work the user staged after the crash stays staged and out of the step, and the
// continue refuses over it until the stash takes it, then ends the rebase.
TEST_F(CommittedStepTest, ARewordFinishedAfterACrashTakesNoneOfTheStagedWork) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  repo = dir / "reword";
  const auto [first, second] = topic_of_two_without_conflicts();
  const std::string hooks = dir / "reword-hooks";
  git_out(repo, {"config", "core.hooksPath", hooks});
  Json args = rebase_args("topic", "main");
  args["plan"] = Json::array({plan_item(first, "pick"), plan_item(second, "reword", "Topic 2 reescrito")});
  CountedHook hook(hooks, "post-commit", dir / "reword-marks");
  // The reword's own commit, with the old message, is the second.
  ASSERT_TRUE(kill_runner_and_git_in(hook, 2, "interactive_rebase", args.dump()));
  fs::remove(hooks + "/post-commit");
  ASSERT_EQ(trimmed(git_out(repo, {"log", "-1", "--format=%s"})), "Topic 2");
  remove_stale_locks();
  stage_work();

  const Json pending = answer_of("get_pending_rebase", Json{{"repoPath", repo}});
  ASSERT_TRUE(pending.contains("ok")) << pending.dump();
  EXPECT_EQ(trimmed(git_out(repo, {"log", "-1", "--format=%s"})), "Topic 2 reescrito");
  EXPECT_EQ(git_out(repo, {"ls-tree", "--name-only", "HEAD", "--", "trabajo.txt"}), "");
  EXPECT_EQ(git_out(repo, {"show", "HEAD:base.txt"}), "base\n");
  expect_work_staged();
  const Json continued = answer_of("continue_rebase", repo_args());
  EXPECT_EQ(continued.value("kind", ""), "would-overwrite") << continued.dump();
  ASSERT_NO_FATAL_FAILURE(take_named_way_out(continued.value("error", "")));
  EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"Topic 1", "Topic 2 reescrito"}));
  EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/topic");
  expect_work_staged();
}

// What is staged at a stop is the stop's own until HEAD moves past it: with a conflict's
// resolution, the continue commits it as the step; at an "edit" stop, it amends the step's commit.
// Once a commit of the user's is made on top of an "edit" stop, Git would refuse the continue in
// its own words ("You have uncommitted changes..."): the refusal is the application's sentence,
// changes nothing, and names the way out that keeps the work, which ends the rebase.
TEST_F(CommittedStepTest, StagedWorkIsTheStopsOwnUntilACommitIsMadeOnTopOfIt) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  struct Row {
    const char* name;
    bool edit;        // an "edit" stop, else a conflict's, resolved
    bool own_commit;  // the user commits on top of the stop before staging
  };
  for (const Row& row : {Row{"a conflict's stop", false, false}, Row{"an edit stop", true, false},
                         Row{"an edit stop with a commit of the user's on top", true, true}}) {
    SCOPED_TRACE(row.name);
    repo = dir / row.name;
    std::string edited;  // the "edit" step's commit
    if (row.edit) {
      const auto [first, second] = topic_of_two_without_conflicts();
      Json args = rebase_args("topic", "main");
      args["plan"] = Json::array({plan_item(first, "edit"), plan_item(second, "pick")});
      const Json started = answer_of("interactive_rebase", args);
      ASSERT_TRUE(started.contains("ok")) << started.dump();
      ASSERT_TRUE(fs::exists(repo + "/.git/rebase-merge/amend"));
      edited = first;
    } else {
      ASSERT_NO_FATAL_FAILURE(stop_rebase(true));
    }
    if (row.own_commit) commit_files(repo, {{"mio.txt", "mío\n"}}, "Mío");
    stage_work();
    const auto before = testsupport::tree_snapshot(repo);
    const Json continued = answer_of("continue_rebase", repo_args());
    if (!row.own_commit) {
      EXPECT_EQ(continued["ok"]["status"], "completed") << continued.dump();
      // The step's commit, the last but one, holds the staged work, as Git commits it.
      EXPECT_EQ(git_out(repo, {"show", "topic~1:trabajo.txt"}), kWork);
      EXPECT_EQ(git_out(repo, {"log", "-1", "--format=%s", "topic~1"}), row.edit ? "Topic 1\n" : "Topic 2\n");
      continue;
    }
    EXPECT_EQ(continued.value("kind", ""), "would-overwrite") << continued.dump();
    EXPECT_EQ(continued.value("error", ""), "Después de que Git se detuviera en el paso «" + done_label(edited) +
                                                "» se hizo otro commit, y Git no continuará el rebase con los "
                                                "cambios preparados en «base.txt», «trabajo.txt». " +
                                                kWayOut)
        << continued.dump();
    EXPECT_TRUE(testsupport::tree_snapshot(repo) == before) << "the refusal changed something";
    ASSERT_NO_FATAL_FAILURE(take_named_way_out(continued.value("error", "")));
    EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"Topic 1", "Mío", "Topic 2"}));
    EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/topic");
    expect_work_staged();
  }
}

}  // namespace
}  // namespace tw::rebasetest
