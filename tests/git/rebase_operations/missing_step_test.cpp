// A rebase step that is in neither of Git's lists: Git writes its todo list without the next
// step before it adds that step to its done list, and a Git killed between the two writes
// leaves the step nowhere. Reproduced by holding Git in a step's post-commit hook, killing it
// there and taking the first line off the todo list, as the first of the two writes does. The
// pending check puts the step back and continue applies it; a step missing out of order is
// never continued over, and the abort gives the branch back whole.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "killed_rebase_support.h"
#include "pending_rebase_support.h"
#include "rebase_test_support.h"

namespace tw::rebasetest {
namespace {

enum class Kind { Recorded, Isolated, Unrecorded, Interactive };

struct MissingCase {
  const char* name;
  Kind kind;
  int hold_at;  // which post-commit run holds Git
  std::vector<std::string> expected;
  const char* comment_char = nullptr;  // the repository's core.commentChar, when set
};

class MissingStepFixture : public RecordedRebaseTest {
 protected:
  void SetUp() override {
    RecordedRebaseTest::SetUp();
    git_out(repo, {"config", "core.hooksPath", hooks});
  }

  std::vector<std::string> feature_messages() {
    std::vector<std::string> out;
    std::istringstream lines(git_out(repo, {"log", "--reverse", "--format=%s", "main..feature"}));
    for (std::string line; std::getline(lines, line);) out.push_back(line);
    return out;
  }

  // Takes the step line at `index` (0 for the first) off the todo list of the rebase in `folder`.
  void drop_todo_line(const std::string& folder, std::size_t index) {
    const std::string todo = trimmed(git_out(folder, {"rev-parse", "--git-path", "rebase-merge/git-rebase-todo"}));
    const std::string path = todo.front() == '/' ? todo : folder + "/" + todo;
    std::istringstream lines(read_file(path));
    std::string kept;
    std::size_t step = 0;
    for (std::string line; std::getline(lines, line);) {
      const std::size_t first = line.find_first_not_of(" \t");
      const bool is_step = first != std::string::npos && std::isalpha(static_cast<unsigned char>(line[first]));
      if (is_step && step++ == index) continue;
      kept += line + "\n";
    }
    write_file(path, kept);
  }

  // Kills Git at the hold and takes the first step off its todo list. Where the rebase runs.
  std::string kill_between_the_writes(const MissingCase& c, const std::vector<std::string>& hashes,
                                      std::size_t dropped = 0) {
    std::string folder = repo;
    if (c.comment_char != nullptr) git_out(repo, {"config", "core.commentChar", c.comment_char});
    if (c.kind == Kind::Isolated) {
      RebaseOperation op = record("op-isolated", true);
      folder = *op.temporary_worktree_path;
      fs::create_directories(fs::path(folder).parent_path());
      git_out(repo, {"worktree", "add", "-q", folder, "feature"});
      store(op);
    } else {
      git_out(repo, {"checkout", "-q", "feature"});
      if (c.kind == Kind::Recorded) store(record("op-in-place"));
    }
    CountedHook hook(hooks, "post-commit", dir / "marks");
    hook.arm(c.hold_at);
    std::vector<std::string> args = {"rebase", "main"};
    if (c.kind == Kind::Interactive) {
      // The plan the application's editor writes, rewording the last step.
      RebaseOperation op = record("op-interactive");
      op.interactive = true;
      op.interactive_todo = std::vector<git::rebases::RebaseTodoItem>{
          {hashes[0], git::rebases::RebaseTodoAction::Pick, ""},
          {hashes[1], git::rebases::RebaseTodoAction::Pick, ""},
          {hashes[2], git::rebases::RebaseTodoAction::Pick, ""},
          {hashes[3], git::rebases::RebaseTodoAction::Reword, "Feature step 4, reworded"}};
      store(op);
      const std::string plan = dir / "plan.txt";
      write_file(plan,
                 "pick " + hashes[0] + "\npick " + hashes[1] + "\npick " + hashes[2] + "\nreword " + hashes[3] + "\n");
      const std::string editor = dir / "sequence-editor.sh";
      write_file(editor, "#!/bin/sh\ncp '" + plan + "' \"$1\"\n");
      ::chmod(editor.c_str(), 0755);
      git_out(repo, {"config", "sequence.editor", editor});
      args = {"rebase", "-i", "main"};
    }
    const int status = run_git_until_held(folder, args, hook, HeldEnding::KillGit);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    if (c.kind == Kind::Interactive) git_out(repo, {"config", "--unset", "sequence.editor"});
    drop_todo_line(folder, dropped);
    return folder;
  }

  // The pending check says that only the abort is left, continue is refused with that reason,
  // and the abort gives the branch back as it was.
  void expect_only_the_abort(const std::string& before) {
    auto found = pending();
    ASSERT_TRUE(found) << found.error();
    const Json detail = found.value()["failureDetail"];
    ASSERT_TRUE(detail.is_string()) << found.value().dump();
    EXPECT_NE(detail.get<std::string>().find("aborta el rebase"), std::string::npos) << detail;
    auto continued = app.call("continue_rebase", Json{{"repoPath", repo}, {"operationId", nullptr}});
    ASSERT_FALSE(continued) << continued.value().dump();
    EXPECT_EQ(continued.error(), detail.get<std::string>());
    EXPECT_EQ(tip("feature"), before);
    auto aborted = app.call("abort_rebase", Json{{"repoPath", repo}, {"operationId", nullptr}});
    ASSERT_TRUE(aborted) << aborted.error();
    EXPECT_EQ(aborted.value()["status"], "aborted");
    EXPECT_EQ(tip("feature"), before);
  }

  // The pending check says the lost step went back to the list.
  void expect_put_back() {
    auto found = pending();
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found.value()["status"], "ready-to-continue") << found.value().dump();
    const Json detail = found.value()["failureDetail"];
    EXPECT_TRUE(detail.is_string() && detail.get<std::string>().find("se devolvió") != std::string::npos)
        << found.value().dump();
  }

  // The pending check finds nothing lost and says nothing.
  void expect_nothing_found() {
    auto found = pending();
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found.value()["status"], "ready-to-continue") << found.value().dump();
    EXPECT_TRUE(found.value()["failureDetail"].is_null()) << found.value().dump();
  }

  // Continue completes the rebase with `expected` and leaves no record.
  void expect_continued_to(const std::vector<std::string>& expected) {
    auto continued = app.call("continue_rebase", Json{{"repoPath", repo}, {"operationId", nullptr}});
    ASSERT_TRUE(continued) << continued.error();
    EXPECT_EQ(continued.value()["status"], "completed") << continued.value().dump();
    EXPECT_EQ(feature_messages(), expected);
    EXPECT_TRUE(stored_records().empty());
  }

  std::string hooks = dir / "hooks";
};

class MissingStepTest : public MissingStepFixture, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingStepTest, TheStepGoesBackAndContinueAppliesIt) {
  const MissingCase& c = GetParam();
  const std::vector<std::string> hashes = four_step_feature();
  kill_between_the_writes(c, hashes);

  if (c.kind != Kind::Unrecorded) expect_put_back();
  expect_continued_to(c.expected);
}

const std::vector<std::string> kAllSteps = {"Feature step 1", "Feature step 2", "Feature step 3", "Feature step 4"};

INSTANTIATE_TEST_SUITE_P(KilledBetweenTheWrites, MissingStepTest,
                         ::testing::Values(MissingCase{"Recorded", Kind::Recorded, 1, kAllSteps},
                                           MissingCase{"RecordedLaterStep", Kind::Recorded, 2, kAllSteps},
                                           MissingCase{"Isolated", Kind::Isolated, 1, kAllSteps},
                                           MissingCase{"Unrecorded", Kind::Unrecorded, 1, kAllSteps},
                                           MissingCase{"SemicolonComments", Kind::Recorded, 1, kAllSteps, ";"},
                                           MissingCase{"AutoComments", Kind::Recorded, 2, kAllSteps, "auto"},
                                           MissingCase{"IsolatedSemicolonComments", Kind::Isolated, 1, kAllSteps, ";"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plan edited before the start (here a reword) no longer matches Git's copy of the starting
// list, which then cannot say how the lost step was to be applied: continue is refused, and the
// abort gives the branch back whole.
TEST_F(MissingStepTest, AStepLostFromAnEditedPlanLeavesOnlyTheAbort) {
  const std::vector<std::string> hashes = four_step_feature();
  const std::string before = tip("feature");
  kill_between_the_writes(MissingCase{"Interactive", Kind::Interactive, 2, {}}, hashes);
  expect_only_the_abort(before);
}

// Steps the plan dropped or moved are in Git's copy of the starting list but in neither of its
// lists: they are no loss. A plan stopped at an edit step is continued as planned, and the
// dropped commit stays out.
TEST_F(MissingStepTest, StepsThePlanDroppedOrMovedAreNotTakenForLostOnes) {
  const std::vector<std::string> hashes = four_step_feature();
  git_out(repo, {"checkout", "-q", "feature"});
  store(record("op-in-place"));
  const std::string plan = dir / "plan.txt";
  write_file(plan, "edit " + hashes[0] + "\npick " + hashes[3] + "\npick " + hashes[2] + "\n");
  const std::string editor = dir / "sequence-editor.sh";
  write_file(editor, "#!/bin/sh\ncp '" + plan + "' \"$1\"\n");
  ::chmod(editor.c_str(), 0755);
  git_out(repo, {"-c", "sequence.editor=" + editor, "rebase", "-i", "main"});

  expect_nothing_found();
  expect_continued_to((std::vector<std::string>{"Feature step 1", "Feature step 4", "Feature step 3"}));
}

// A step missing behind one still to come (taken off the middle of the todo list) cannot be
// put back in its place: continue is refused with the reason, and the abort gives the branch
// back whole.
TEST_F(MissingStepTest, AStepMissingOutOfOrderIsNeverContinuedOver) {
  const std::vector<std::string> hashes = four_step_feature();
  const std::string before = tip("feature");
  kill_between_the_writes(MissingCase{"Recorded", Kind::Recorded, 1, {}}, hashes, 1);
  expect_only_the_abort(before);
}

// An interactive rebase the application started with its plan unchanged (every step a pick in
// Git's order): its own runs write the lists' help lines with a comment character of their
// own, and a step Git lost is put back all the same, in place and in a temporary worktree.
class LostPlanStepTest : public MissingStepFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(LostPlanStepTest, AnUnchangedPlanGetsItsLostStepBack) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const bool isolated = GetParam();
  const std::vector<std::string> hashes = four_step_feature();
  if (!isolated) git_out(repo, {"checkout", "-q", "feature"});
  CountedHook hook(hooks, "post-commit", dir / "marks");
  hook.arm();
  Json args = {{"repoPath", repo}, {"sourceBranch", "feature"}, {"baseBranch", "main"}};
  args["plan"] = Json::array();
  for (const std::string& hash : hashes) args["plan"].push_back(plan_item(hash, "pick"));
  const pid_t runner = start_invoke_group("interactive_rebase", args.dump());
  ASSERT_GT(runner, 0);
  ASSERT_TRUE(hook.wait_started());
  ASSERT_TRUE(kill_runner(runner));
  const auto records = stored_records();
  ASSERT_EQ(records.size(), 1u);
  const std::string folder = isolated ? records[0].temporary_worktree_path.value_or("") : repo;
  ASSERT_FALSE(folder.empty());
  drop_todo_line(folder, 0);
  hook.kill_git();
  hook.let_go();
  ASSERT_TRUE(hook.wait_git_gone());

  expect_put_back();
  expect_continued_to(kAllSteps);
}

INSTANTIATE_TEST_SUITE_P(InPlaceAndIsolated, LostPlanStepTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Isolated" : "InPlace"); });

// A user who takes a step off the list with `git rebase --edit-todo` meant it: the step is not
// taken for one Git lost, and continue goes on without it.
TEST_F(MissingStepTest, AStepTheUserTookOffWithEditTodoStaysOff) {
  const std::vector<std::string> hashes = four_step_feature();
  git_out(repo, {"checkout", "-q", "feature"});
  store(record("op-in-place"));
  const std::string plan = dir / "plan.txt";
  write_file(plan,
             "pick " + hashes[0] + "\nbreak\npick " + hashes[1] + "\npick " + hashes[2] + "\npick " + hashes[3] + "\n");
  const std::string editor = dir / "sequence-editor.sh";
  write_file(editor, "#!/bin/sh\ncp '" + plan + "' \"$1\"\n");
  ::chmod(editor.c_str(), 0755);
  git_out(repo, {"-c", "sequence.editor=" + editor, "rebase", "-i", "main"});
  // At the break, the user drops step 2 from what is left.
  const std::string dropper = dir / "drop-editor.sh";
  write_file(dropper,
             "#!/bin/sh\ngrep -v '" + hashes[1].substr(0, 7) + "' \"$1\" > \"$1.new\" && mv \"$1.new\" \"$1\"\n");
  ::chmod(dropper.c_str(), 0755);
  git_out(repo, {"-c", "sequence.editor=" + dropper, "rebase", "--edit-todo"});

  expect_nothing_found();
  expect_continued_to((std::vector<std::string>{"Feature step 1", "Feature step 3", "Feature step 4"}));
}

}  // namespace
}  // namespace tw::rebasetest
