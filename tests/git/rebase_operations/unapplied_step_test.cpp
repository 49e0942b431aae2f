// A rebase step that Git moved to its done list but never applied: Git whose outputs were
// pipes of a killed application dies of SIGPIPE at its next progress line, right after moving
// the next step there. The pending check puts the step back and says so, and continue applies
// it; a step Git ran or stopped at is never put back, and one Git left half done is not
// continued over.
#include <gtest/gtest.h>

#include <sstream>

#include "killed_rebase_support.h"
#include "pending_rebase_support.h"

namespace tw::rebasetest {
namespace {

enum class Kind { Recorded, Isolated, Unrecorded };

struct BrokenPipeCase {
  const char* name;
  Kind kind;
  bool after_stop;  // Git had stopped at a conflict, and the test's own continue is the run cut short
  int hold_at;      // which post-commit run of that Git run holds it
  bool put_back;    // the pending check puts a step back
};

class UnappliedStepTest : public RecordedRebaseTest, public ::testing::WithParamInterface<BrokenPipeCase> {
 protected:
  void SetUp() override {
    RecordedRebaseTest::SetUp();
    git_out(repo, {"config", "core.hooksPath", hooks});
  }

  // "feature" with f1 to f5, each adding its own file but f3, which changes a.txt as main does
  // when `conflict` holds; main moves on.
  void build(bool conflict) {
    for (int i = 1; i <= 5; ++i) {
      const std::string name = "f" + std::to_string(i);
      if (conflict && i == 3)
        commit_on("feature", {{"a.txt", "one\nFEATURE\nthree\n"}}, name);
      else
        commit_on("feature", {{name + ".txt", name + "\n"}}, name);
    }
    commit_files(repo, {{"main.txt", "m\n"}, {"a.txt", conflict ? "one\nMAIN\nthree\n" : "one\ntwo\nthree\n"}},
                 "main moves");
  }

  std::vector<std::string> feature_messages() {
    std::vector<std::string> out;
    std::istringstream lines(git_out(repo, {"log", "--reverse", "--format=%s", "main..feature"}));
    for (std::string line; std::getline(lines, line);) out.push_back(line);
    return out;
  }

  std::string hooks = dir / "hooks";
};

TEST_P(UnappliedStepTest, TheStepGoesBackAndContinueAppliesIt) {
  const BrokenPipeCase& c = GetParam();
  build(c.after_stop);
  std::string folder = repo;
  if (c.kind == Kind::Isolated) {
    RebaseOperation op = record("op-isolated", true);
    folder = *op.temporary_worktree_path;
    fs::create_directories(fs::path(folder).parent_path());
    git_out(repo, {"worktree", "add", "-q", folder, "feature"});
    op.status = "rebasing";
    store(op);
  } else {
    git_out(repo, {"checkout", "-q", "feature"});
    if (c.kind == Kind::Recorded) store(record("op-in-place"));
  }
  CountedHook hook(hooks, "post-commit", dir / "marks");
  std::vector<std::string> args = {"rebase", "main"};
  if (c.after_stop) {
    ASSERT_NE(git_status(folder, {"rebase", "main"}), 0) << "f3 conflicts";
    resolve_in(folder);
    args = {"rebase", "--continue"};
  }
  hook.arm(c.hold_at);
  const int status = run_git_until_held(folder, args, hook, HeldEnding::ClosePipes);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;

  if (c.kind != Kind::Unrecorded) {
    auto found = pending();
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found.value()["status"], "ready-to-continue") << found.value().dump();
    const Json detail = found.value()["failureDetail"];
    EXPECT_EQ(detail.is_string() && detail.get<std::string>().find("se devolvió") != std::string::npos, c.put_back)
        << found.value().dump();
  }
  auto continued = app.call("continue_rebase", Json{{"repoPath", repo}, {"operationId", nullptr}});
  ASSERT_TRUE(continued) << continued.error();
  EXPECT_EQ(continued.value()["status"], "completed") << continued.value().dump();
  EXPECT_EQ(feature_messages(), (std::vector<std::string>{"f1", "f2", "f3", "f4", "f5"}));
  if (c.after_stop) {
    EXPECT_EQ(git_out(repo, {"show", "feature:a.txt"}), "one\nBOTH\nthree\n");
  }
  EXPECT_TRUE(stored_records().empty());
}

INSTANTIATE_TEST_SUITE_P(
    BrokenPipes, UnappliedStepTest,
    ::testing::Values(BrokenPipeCase{"Recorded", Kind::Recorded, false, 1, true},
                      BrokenPipeCase{"RecordedLaterStep", Kind::Recorded, false, 3, true},
                      BrokenPipeCase{"Isolated", Kind::Isolated, false, 1, true},
                      BrokenPipeCase{"Unrecorded", Kind::Unrecorded, false, 1, true},
                      // Held at the commit of the resolved step: Git dies before it ends that step.
                      BrokenPipeCase{"AtTheResolvedStep", Kind::Recorded, true, 1, false},
                      BrokenPipeCase{"AfterTheResolvedStep", Kind::Recorded, true, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Git killed after it began a step (the step's changes are in the index, its commit is not
// made): a continue is refused with the reason, and the abort gives the branch back whole.
TEST_F(UnappliedStepTest, AStepLeftHalfDoneIsNeverContinuedOver) {
  build(false);
  git_out(repo, {"checkout", "-q", "feature"});
  const std::string before = tip("feature");
  store(record("op-half"));
  CountedHook hook(hooks, "prepare-commit-msg", dir / "marks");
  hook.arm(2);
  const int status = run_git_until_held(repo, {"rebase", "main"}, hook, HeldEnding::KillGit);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

  auto found = pending();
  ASSERT_TRUE(found) << found.error();
  const Json detail = found.value()["failureDetail"];
  ASSERT_TRUE(detail.is_string()) << found.value().dump();
  EXPECT_NE(detail.get<std::string>().find("aborta el rebase"), std::string::npos) << detail;
  auto continued = app.call("continue_rebase", Json{{"repoPath", repo}, {"operationId", nullptr}});
  ASSERT_FALSE(continued);
  EXPECT_EQ(continued.error(), detail.get<std::string>());
  auto aborted = app.call("abort_rebase", Json{{"repoPath", repo}, {"operationId", nullptr}});
  ASSERT_TRUE(aborted) << aborted.error();
  EXPECT_EQ(aborted.value()["status"], "aborted");
  EXPECT_EQ(tip("feature"), before);
  EXPECT_FALSE(fs::exists(repo + "/.git/rebase-merge"));
}

}  // namespace
}  // namespace tw::rebasetest
