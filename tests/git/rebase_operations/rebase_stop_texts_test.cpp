// What a rebase's answers and its record say about the stop it waits at: the text of a
// conflicted stop goes once its conflicts are resolved, and a Git killed in the middle of a
// step is told in a sentence, never by the progress lines it had written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "rebase_test_support.h"

namespace tw::rebasetest {
namespace {

class RebaseStopTexts : public RebaseTest {
 protected:
  // "topic": A adds its file, B changes a.txt as main does too, C and D add theirs; the rebase
  // of topic onto main stops at B.
  void stop_at_conflict() {
    commit_on("topic", {{"t-A.txt", "A\n"}}, "A");
    commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "B");
    commit_on("topic", {{"t-C.txt", "C\n"}}, "C");
    commit_on("topic", {{"t-D.txt", "D\n"}}, "D");
    commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main moves");
    git_out(repo, {"checkout", "-q", "topic"});
    Json stopped = answer(invoke("rebase_branches", rebase_args("topic", "main").dump()));
    ASSERT_EQ(stopped["ok"]["status"], "conflicted") << stopped.dump();
    write_file(repo + "/a.txt", "one\nBOTH\nthree\n");
    git_out(repo, {"add", "a.txt"});
  }
  static Json answer(const std::string& line) { return Json::parse(line); }
};

TEST_F(RebaseStopTexts, TheConflictedStopsTextGoesOnceItsConflictsAreResolved) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  stop_at_conflict();
  Json pending = answer(invoke("get_pending_rebase", Json{{"repoPath", repo}}.dump()));
  ASSERT_TRUE(pending["ok"].is_object()) << pending.dump();
  EXPECT_EQ(pending["ok"]["status"], "ready-to-continue") << pending.dump();
  EXPECT_TRUE(pending["ok"]["failureDetail"].is_null()) << pending.dump();
}

TEST_F(RebaseStopTexts, AGitKilledInTheMiddleOfAStepIsToldInASentence) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  stop_at_conflict();
  // Once armed, the next commit's hook kills Git's whole process group (the rebase and the
  // commit it runs) and itself with it.
  const std::string hooks = dir / "hooks";
  const std::string armed = dir / "armed";
  fs::create_directories(hooks);
  write_file(hooks + "/post-commit", "#!/bin/sh\n[ -e '" + armed + "' ] || exit 0\nrm -f '" + armed +
                                         "'\nread -r pid comm state ppid pgrp rest < /proc/$$/stat\nkill -KILL "
                                         "-$pgrp\n");
  ::chmod((hooks + "/post-commit").c_str(), 0755);
  git_out(repo, {"config", "core.hooksPath", hooks});
  write_file(armed, "");

  Json killed = answer(invoke("continue_rebase", repo_args().dump()));
  ASSERT_TRUE(killed.contains("error")) << killed.dump();
  EXPECT_FALSE(fs::exists(armed)) << "the hook never ran: " << killed.dump();
  EXPECT_EQ(killed["error"],
            "Git se cerró antes de terminar: otro programa o el sistema lo detuvo. Revisa el estado del repositorio en "
            "Tarnwick antes de volver a intentarlo.")
      << killed.dump();
  EXPECT_EQ(killed["kind"], "git") << killed.dump();
}

}  // namespace
}  // namespace tw::rebasetest
