// Revert, cherry-pick with continue and abort, and reset, against real histories.
#include "working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;

// Exercises commands that move the branch, starting from two commits on main that both write
// f.txt; base and second keep their hashes. A side branch made from base changes the same line, so
// picking its commit onto main stops with a conflict. From there the operation is pending: new
// ones are refused, continue waits until the conflicted file has been written and staged, and
// abort returns to the starting commit. The reset tests check what each mode leaves behind and
// which local files block a hard reset.
class History : public WorkingTreeTest {
 protected:
  void SetUp() override {
    WorkingTreeTest::SetUp();
    init_with_identity(repo);
    base = commit_files(repo, {{"f.txt", "base\n"}, {"g.txt", "g\n"}}, "base");
    second = commit_files(repo, {{"f.txt", "second\n"}}, "second");
  }
  // A side branch whose commit conflicts with main on f.txt.
  std::string conflicting_pick() {
    // Starting at base rather than at the tip of main is what creates the conflict: this branch
    // turns "base" into "side" while main turned it into something else. The branch name is fixed,
    // so this can run only once per repository.
    git_out(repo, {"checkout", "-q", "-b", "side", base});
    std::string pick = commit_files(repo, {{"f.txt", "side\n"}}, "side change");
    git_out(repo, {"checkout", "-q", "main"});
    return pick;
  }
  // Newest first, one subject per line, so a comparison checks both the order and the number of
  // commits.
  std::string subjects() { return git_out(repo, {"log", "--format=%s"}); }
  std::string base, second;
};

TEST_F(History, RevertCreatesTheRevertingCommit) {
  std::string answer = call("revert_commit", {{"repoPath", repo}, {"commitHash", second}, {"mainline", nullptr}});
  // Git's summary continues with an abbreviated hash that differs on each run, so only the ten
  // characters up to the branch name are compared.
  EXPECT_EQ(answer.substr(0, 10), "ok:\"[main ") << answer;
  EXPECT_EQ(subjects(), "Revert \"second\"\nsecond\nbase\n");
  EXPECT_EQ(read_file(repo + "/f.txt"), "base\n");
}

TEST_F(History, RevertMainlineRules) {
  git_out(repo, {"checkout", "-q", "-b", "side", base});
  commit_files(repo, {{"g.txt", "side\n"}}, "side");
  git_out(repo, {"checkout", "-q", "main"});
  git_out(repo, {"merge", "-q", "--no-ff", "--no-edit", "side"});
  std::string merge = head(repo);
  // Parents are numbered from 1, so 0 names none of them and gets a message of its own.
  EXPECT_EQ(call("revert_commit", {{"repoPath", repo}, {"commitHash", merge}, {"mainline", 0}}),
            "error:La línea principal del merge no es válida.");
  // For these values only the error prefix is checked, not the wording. The string "1" is refused
  // although it looks like a valid number.
  for (Json bad : {Json(256), Json(-1), Json(1.5), Json("1")})
    EXPECT_EQ(call("revert_commit", {{"repoPath", repo}, {"commitHash", merge}, {"mainline", bad}}).rfind("error:", 0),
              0u);
  // None of the refused calls may have created a commit before failing.
  EXPECT_EQ(head(repo), merge);
  // Without a mainline Git refuses a merge commit; with 1 it reverts the side branch.
  EXPECT_EQ(call("revert_commit", {{"repoPath", repo}, {"commitHash", merge}}),
            "error:error: commit " + merge + " is a merge but no -m option was given.\nfatal: revert failed");
  // Parent 1 is main as it was before the merge, so what gets undone is the side branch's change:
  // g.txt goes from "side" back to "g".
  EXPECT_EQ(call("revert_commit", {{"repoPath", repo}, {"commitHash", merge}, {"mainline", 1}}).substr(0, 9),
            "ok:\"[main");
  EXPECT_EQ(read_file(repo + "/g.txt"), "g\n");
}

TEST_F(History, CherryPickAppliesACommitOntoTheCurrentBranch) {
  git_out(repo, {"checkout", "-q", "-b", "side", base});
  std::string pick = commit_files(repo, {{"h.txt", "h\n"}}, "add h");
  git_out(repo, {"checkout", "-q", "main"});
  // Ten characters of the hash are enough, so an abbreviated commit is accepted. The pick only
  // adds h.txt, which main does not have, so it cannot conflict.
  EXPECT_EQ(call("cherry_pick_commit", {{"repoPath", repo}, {"commitHash", pick.substr(0, 10)}}).substr(0, 9),
            "ok:\"[main");
  EXPECT_EQ(subjects(), "add h\nsecond\nbase\n");
}

TEST_F(History, CherryPickRefusesWhileAnotherOperationIsPending) {
  std::string pick = conflicting_pick();
  // The merge is expected to stop, and its exit code is ignored on purpose; the pending state is
  // what the next call needs.
  git_status(repo, {"merge", "side"});
  EXPECT_EQ(call("cherry_pick_commit", {{"repoPath", repo}, {"commitHash", pick}}),
            "error:Ya hay un merge pendiente. Resuélvelo o abórtalo antes de iniciar otro.");
  git_out(repo, {"merge", "--abort"});
  // Reverting the first commit means deleting f.txt, which the second commit has changed since.
  // That conflict leaves the revert pending.
  git_status(repo, {"revert", "--no-edit", base});
  EXPECT_EQ(call("cherry_pick_commit", {{"repoPath", repo}, {"commitHash", pick}}),
            "error:Ya hay un revert pendiente. Resuélvelo o abórtalo antes de iniciar otro.");
}

TEST_F(History, AConflictingCherryPickIsContinuedOrAborted) {
  std::string pick = conflicting_pick();
  // Called on app directly because the error kind and the detail are checked separately, and the
  // text from call shows neither.
  auto stopped = app.call("cherry_pick_commit", {{"repoPath", repo}, {"commitHash", pick}});
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error_kind(), ErrKind::Conflict);
  EXPECT_EQ(stopped.error(), "Git se detuvo por conflictos al aplicar el commit «" + pick.substr(0, 7) +
                                 "». Resuélvelos en Cambios y continúa, o aborta la operación.");
  // The 45 characters are 23 of "error: could not apply ", 7 of the hash and 15 of "... side
  // change". Whatever Git prints after that is left out.
  EXPECT_EQ(stopped.err().detail.substr(0, 45), "error: could not apply " + pick.substr(0, 7) + "... side change")
      << stopped.err().detail;
  EXPECT_EQ(call("cherry_pick_commit", {{"repoPath", repo}, {"commitHash", pick}}),
            "error:Ya hay un cherry-pick pendiente. Resuélvelo o abórtalo antes de iniciar otro.");
  // Refused while f.txt is still unmerged in the index; the pending pick stays available for the
  // abort below.
  EXPECT_EQ(call("continue_cherry_pick", {{"repoPath", repo}}),
            "error:Todavía hay archivos con conflictos sin resolver.");

  // Abort puts the branch back, and needs no identity.
  git_out(repo, {"config", "--unset", "user.name"});
  EXPECT_EQ(call("abort_cherry_pick", {{"repoPath", repo}}), "ok:\"\"");
  EXPECT_EQ(head(repo), second);
  EXPECT_EQ(porcelain(repo), "");
  // A second abort finds nothing pending and says so, which confirms that the first one ended the
  // operation.
  EXPECT_EQ(call("abort_cherry_pick", {{"repoPath", repo}}), "error:No hay un cherry-pick pendiente para abortar.");
  // Needed again from here on, because continuing creates a commit and a commit needs an author.
  git_out(repo, {"config", "user.name", "Ana Tester"});

  // Resolved and staged, continue keeps Git's prepared message without an editor.
  call("cherry_pick_commit", {{"repoPath", repo}, {"commitHash", pick}});
  // Writing the result is not enough to resolve the conflict: the stage_file call that follows is
  // what replaces the unmerged index entries, and continue depends on it.
  EXPECT_EQ(call("write_conflict_result", {{"repoPath", repo}, {"filePath", "f.txt"}, {"content", "merged\n"}}),
            "ok:null");
  EXPECT_EQ(call("stage_file",
                 {{"repoPath", repo}, {"filePath", "f.txt"}, {"oldPath", nullptr}, {"markersConfirmed", false}}),
            "ok:null");
  EXPECT_EQ(call("continue_cherry_pick", {{"repoPath", repo}}).substr(0, 9), "ok:\"[main");
  EXPECT_EQ(subjects(), "side change\nsecond\nbase\n");
  EXPECT_EQ(git_out(repo, {"show", "HEAD:f.txt"}), "merged\n");
  EXPECT_EQ(call("continue_cherry_pick", {{"repoPath", repo}}),
            "error:No hay un cherry-pick pendiente para continuar.");
}

// A revert stops on a conflict as a cherry-pick does, and the same continue and abort take
// it on. Continue concludes the step also when the resolution kept the current version, so
// that nothing is left to commit: the operation must not stay pending.
TEST_F(History, AStoppedRevertOrCherryPickIsAbortedOrConcluded) {
  // With a third version on top, reverting the second commit no longer applies cleanly: it expects
  // "second" in f.txt and finds "third". Without this commit the revert would succeed and nothing
  // would stop.
  commit_files(repo, {{"f.txt", "third\n"}}, "third");
  std::string start = head(repo);
  std::string pick = conflicting_pick();
  struct Case {
    std::string verb;
    std::string resolution;
    std::string subject;
  };
  // Each operation is tried with two resolutions. "merged" differs from HEAD and gives an ordinary
  // commit; "third" equals HEAD, so the index matches it and there is nothing to commit.
  const Case cases[] = {{"revert", "merged\n", "Revert \"second\""},
                        {"revert", "third\n", "Revert \"second\""},
                        {"cherry-pick", "merged\n", "side change"},
                        {"cherry-pick", "third\n", "side change"}};
  auto stop = [&](const Case& c) {
    return c.verb == "revert"
               ? call("revert_commit", {{"repoPath", repo}, {"commitHash", second}, {"mainline", nullptr}})
               : call("cherry_pick_commit", {{"repoPath", repo}, {"commitHash", pick}});
  };
  // Git keeps one of these two refs while a stopped revert or pick is open, and rev-parse exits
  // with 0 when the ref exists.
  auto pending = [&] {
    return git_status(repo, {"rev-parse", "-q", "--verify", "REVERT_HEAD"}) == 0 ||
           git_status(repo, {"rev-parse", "-q", "--verify", "CHERRY_PICK_HEAD"}) == 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb + " resolved as " + c.resolution);
    // Removes the commit the previous case made, so every case begins at the same commit.
    git_out(repo, {"reset", "-q", "--hard", start});
    EXPECT_EQ(stop(c).rfind("error:", 0), 0u);
    EXPECT_TRUE(pending());
    EXPECT_EQ(call("continue_cherry_pick", {{"repoPath", repo}}),
              "error:Todavía hay archivos con conflictos sin resolver.");
    EXPECT_EQ(call("abort_cherry_pick", {{"repoPath", repo}}), "ok:\"\"");
    EXPECT_FALSE(pending());
    EXPECT_EQ(head(repo), start);
    EXPECT_EQ(porcelain(repo), "");

    // The abort above has cleaned up, so the same operation can be started again and must stop in
    // the same way, this time to be concluded.
    EXPECT_EQ(stop(c).rfind("error:", 0), 0u);
    EXPECT_EQ(call("write_conflict_result", {{"repoPath", repo}, {"filePath", "f.txt"}, {"content", c.resolution}}),
              "ok:null");
    EXPECT_EQ(call("stage_file",
                   {{"repoPath", repo}, {"filePath", "f.txt"}, {"oldPath", nullptr}, {"markersConfirmed", false}}),
              "ok:null");
    std::string answer = call("continue_cherry_pick", {{"repoPath", repo}});
    EXPECT_EQ(answer.substr(0, 9), "ok:\"[main") << answer;
    EXPECT_FALSE(pending());
    // The parent of HEAD is the starting commit, so exactly one commit was added, also when the
    // resolution changed nothing.
    EXPECT_EQ(git_out(repo, {"rev-parse", "HEAD~1"}), start + "\n");
    // The extra character is the newline after the subject, so a longer subject with the same
    // beginning would not pass.
    EXPECT_EQ(git_out(repo, {"log", "-1", "--format=%B"}).substr(0, c.subject.size() + 1), c.subject + "\n");
    // Git's prepared message lists the conflicted files under a "Conflicts" heading; that part
    // must not reach the commit.
    EXPECT_EQ(git_out(repo, {"log", "-1", "--format=%B"}).find("Conflicts"), std::string::npos);
    EXPECT_EQ(git_out(repo, {"show", "HEAD:f.txt"}), c.resolution);
    EXPECT_EQ(porcelain(repo), "");
  }
}

TEST_F(History, ResetModes) {
  write_file(repo + "/untracked.txt", "u\n");
  EXPECT_EQ(call("reset_to_commit", {{"repoPath", repo}, {"commitHash", base}, {"mode", "hard"}}),
            "error:No se puede hacer reset hard mientras haya archivos sin seguimiento: «untracked.txt».");
  EXPECT_EQ(call("reset_to_commit", {{"repoPath", repo}, {"commitHash", base}, {"mode", "Hard"}}),
            "error:El modo de reset seleccionado no es válido.");
  // HEAD~1 is the base commit here, so the refusal is about the form: a revision expression is not
  // taken in place of a hash.
  EXPECT_EQ(call("reset_to_commit", {{"repoPath", repo}, {"commitHash", "HEAD~1"}, {"mode", "soft"}}),
            "error:La referencia del commit no es válida.");
  EXPECT_EQ(head(repo), second);

  EXPECT_EQ(call("reset_to_commit", {{"repoPath", repo}, {"commitHash", base}, {"mode", "soft"}}), "ok:\"\"");
  // A soft reset moves only the branch. The index still holds "second", so f.txt shows as staged
  // against base.
  EXPECT_EQ(porcelain(repo), "M  f.txt\n?? untracked.txt\n");
  git_out(repo, {"reset", "-q", "--hard", second});
  // The answer is compared as JSON text, so the newline and the tab of Git's output appear as
  // escapes.
  EXPECT_EQ(call("reset_to_commit", {{"repoPath", repo}, {"commitHash", base}, {"mode", "mixed"}}),
            "ok:\"Unstaged changes after reset:\\nM\\tf.txt\"");
  // After the mixed reset the index matches base and only the file differs, so the M moves to the
  // second column.
  EXPECT_EQ(porcelain(repo), " M f.txt\n?? untracked.txt\n");
  fs::remove(repo + "/untracked.txt");
  // Takes f.txt from the index, which now holds the base version. With the untracked file gone
  // too, the tree is clean and the hard reset that follows is allowed.
  git_out(repo, {"checkout", "-q", "--", "f.txt"});
  std::string answer = call("reset_to_commit", {{"repoPath", repo}, {"commitHash", second}, {"mode", "hard"}});
  EXPECT_EQ(answer, "ok:\"HEAD is now at " + second.substr(0, 7) + " second\"");
}

// Ignored files are not in the status, yet reset --hard replaces one the target commit
// tracks, or one standing where that commit has a folder: such files block the reset too.
TEST_F(History, ResetHardIsBlockedByIgnoredFilesTheTargetTracks) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> at_target;
    std::string local;
  };
  // In the second row the paths differ: the commit has out.log/x.txt while locally out.log is a
  // file. Comparing full paths alone would miss that one, because the file stands where a folder
  // has to go.
  const Case cases[] = {
      {"the same file", {{"build.log", "from the commit\n"}}, "build.log"},
      {"a file where the commit has a folder", {{"out.log/x.txt", "from the commit\n"}}, "out.log"},
      {"a file in an ignored folder", {{"cache/deep/y.txt", "from the commit\n"}}, "cache/deep/y.txt"},
  };
  write_file(repo + "/.gitignore", "*.log\ncache/\n");
  git_out(repo, {"add", ".gitignore"});
  git_out(repo, {"commit", "-q", "-m", "ignore"});
  std::string start = head(repo);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [path, content] : c.at_target) write_file(repo + "/" + path, content);
    // The paths match the ignore rules, so they can be tracked only by forcing the add.
    git_out(repo, {"add", "-f", "--", "."});
    git_out(repo, {"commit", "-q", "-m", c.name});
    std::string target = head(repo);
    // Going back to the start removes the files that only the target tracks, which frees the path
    // for the local one.
    git_out(repo, {"reset", "-q", "--hard", start});
    write_file(repo + "/" + c.local, "precious local work\n");
    // The message must name the local file, which in the second row is out.log and not the path
    // inside the commit.
    EXPECT_EQ(
        call("reset_to_commit", {{"repoPath", repo}, {"commitHash", target}, {"mode", "hard"}}),
        "error:No se puede hacer reset hard: sobrescribiría archivos sin seguimiento o ignorados: «" + c.local + "».");
    EXPECT_EQ(read_file(repo + "/" + c.local), "precious local work\n");
    EXPECT_EQ(head(repo), start);
    // Without the local file in the way the reset goes ahead.
    fs::remove_all(repo + "/" + c.local.substr(0, c.local.find('/')));
    // The removal above took the first component of the path, so "cache/deep/y.txt" cleared all of
    // cache, while "build.log" has no slash and was removed by its full name. The 19 characters
    // compared end just before the hash.
    EXPECT_EQ(call("reset_to_commit", {{"repoPath", repo}, {"commitHash", target}, {"mode", "hard"}}).substr(0, 19),
              "ok:\"HEAD is now at ");
    EXPECT_EQ(head(repo), target);
    git_out(repo, {"reset", "-q", "--hard", start});
    // The x option also removes ignored files; without it a leftover could stay in place and
    // affect the next case.
    git_out(repo, {"clean", "-fdqx"});
  }
}

}  // namespace
}  // namespace tw::git
