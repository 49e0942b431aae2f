// Rebases through the real commands: in place and isolated in a temporary worktree, plain and
// interactive, their records, answers and diagnostic lines, and the refusals before anything
// changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "git/merge_operations/merge_store.h"
#include "git/operation_files.h"
#include "rebase_test_support.h"

namespace tw::rebasetest {
namespace {

class RebaseRunTest : public RebaseTest {
 protected:
  // main gains a commit after topic was made from it.
  std::vector<std::string> topic_behind_main(const std::vector<std::string>& topic_messages) {
    auto hashes = commits_on("topic", topic_messages);
    main_tip = commit_files(repo, {{"main.txt", "m\n"}}, "main moves");
    return hashes;
  }
  std::string parent(const std::string& rev) { return trimmed(git_out(repo, {"rev-parse", rev + "~1"})); }
  std::string first_of_topic() {
    return trimmed(git_out(repo, {"rev-list", "--reverse", "main..topic"})).substr(0, 40);
  }
  void hook(const std::string& name, const std::string& body) {
    const std::string path = repo + "/.git/hooks/" + name;
    write_file(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
  }

  std::string main_tip;
};

TEST_F(RebaseRunTest, InPlaceRebaseCompletesAndLeavesNoRecord) {
  topic_behind_main({"t1", "t2"});
  git_out(repo, {"checkout", "-q", "topic"});
  ::testing::internal::CaptureStderr();
  auto answer = app.call("rebase_branches", rebase_args("topic", "main"));
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer.value()["status"], "completed");
  EXPECT_TRUE(answer.value()["output"].is_string());
  const Json& op = answer.value()["operation"];
  EXPECT_EQ(op["status"], "completed");
  EXPECT_EQ(op["isolated"], false);
  EXPECT_EQ(op["interactive"], false);
  EXPECT_TRUE(op["temporaryWorktreePath"].is_null());
  EXPECT_EQ(op["originalWorkspaceBranch"], "topic");
  EXPECT_NE(diagnostics.find("event=start detail=rewriting the active workspace branch"), std::string::npos);
  EXPECT_EQ(parent(first_of_topic()), main_tip);
  EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"t1", "t2"}));
  EXPECT_TRUE(stored().empty());
}

TEST_F(RebaseRunTest, IsolatedRebaseNeverTouchesTheWorkspace) {
  topic_behind_main({"t1", "t2"});
  write_file(repo + "/a.txt", "edited\n");
  write_file(repo + "/untracked.txt", "mine\n");
  const std::string before = whole_state(repo);
  ::testing::internal::CaptureStderr();
  auto answer = app.call("rebase_branches", rebase_args("topic", "main"));
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(answer) << answer.error();
  const Json& op = answer.value()["operation"];
  EXPECT_EQ(answer.value()["status"], "completed");
  EXPECT_EQ(op["status"], "completed");
  EXPECT_EQ(op["isolated"], true);
  const std::string id = op["operationId"];
  EXPECT_EQ(op["temporaryWorktreePath"], worktrees_dir() + "/" + git::repository_id(repo) + "/" + id);
  for (const char* event : {"event=prepare detail=creating isolated worktree",
                            "event=worktree-created detail=", "event=cleanup detail=worktree removed and pruned"})
    EXPECT_NE(diagnostics.find(event), std::string::npos) << event << "\n" << diagnostics;
  EXPECT_FALSE(fs::exists(op["temporaryWorktreePath"].get<std::string>()));
  EXPECT_EQ(git_out(repo, {"worktree", "list", "--porcelain"}).find("rebase-worktrees"), std::string::npos);
  EXPECT_EQ(whole_state(repo), before);
  EXPECT_EQ(trimmed(git_out(repo, {"branch", "--show-current"})), "main");
  EXPECT_EQ(parent(first_of_topic()), main_tip);
  EXPECT_TRUE(stored().empty());
}

TEST_F(RebaseRunTest, RefusalsRecordNothing) {
  topic_behind_main({"t1"});
  commits_on("contained", {"c1"});
  EXPECT_EQ(call("rebase_branches", rebase_args("contained", "main")),
            "error:No hay commits que reescribir en esta operación.");

  git::merges::MergeOperation merge;
  merge.operation_id = "merge-1-1-1";
  merge.repository_id = git::repository_id(repo);
  merge.source_branch = "x";
  merge.target_branch = "main";
  merge.status = "conflicted";
  ASSERT_TRUE(git::merges::store_merge_operation(data_dir, merge));
  EXPECT_EQ(call("rebase_branches", rebase_args("topic", "main")),
            "error:Otra operación aislada utiliza una de estas ramas. Resuélvela o abórtala antes del rebase.");
  ASSERT_TRUE(git::merges::remove_merge_operation(data_dir, "merge-1-1-1"));

  git::rebases::RebaseOperation record;
  record.operation_id = "rebase-1-1-1";
  record.repository_id = git::repository_id(repo);
  record.status = "failed";
  ASSERT_TRUE(git::rebases::store_rebase_operation(data_dir, record));
  EXPECT_EQ(call("rebase_branches", rebase_args("topic", "main")),
            "error:Ya existe un rebase pendiente en este repositorio.");
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(RebaseRunTest, ARefusingHookAnswersItsTextAndLeavesNoRecord) {
  topic_behind_main({"t1"});
  git_out(repo, {"checkout", "-q", "topic"});
  hook("pre-rebase", "echo 'no rebases here' >&2\nexit 1\n");
  const std::string topic_before = tip("topic");
  const std::string refusal = "no rebases here\nfatal: The pre-rebase hook refused to rebase.";
  EXPECT_EQ(call("rebase_branches", rebase_args("topic", "main")), "error:" + refusal);
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(tip("topic"), topic_before);
  EXPECT_EQ(call("get_pending_rebase", Json{{"repoPath", repo}}), "ok:null");
}

// Git checks out the base at a rebase's start and runs the post-checkout hook there, then goes
// on whatever the hook answers: a hook that failed is said in the answer's output, with what it
// wrote, and the rebase completes as Git completed it, in place or isolated, plain or
// interactive. (The hook lets the worktree's first checkout pass, so the isolated rebase starts.)
// Git clears its progress line for a terminal before the hook writes ("\r\x1b[K" when TERM names
// one, as the desktop's does): the answer is the text the terminal would show, without codes.
TEST_F(RebaseRunTest, AFailingPostCheckoutHookIsSaidInTheAnswer) {
  env.set("TERM", "xterm-256color");
  auto hashes = topic_behind_main({"t1", "t2"});
  const std::string topic_before = tip("topic");
  hook("post-checkout",
       "[ \"$1\" = 0000000000000000000000000000000000000000 ] && exit 0\n"
       "echo 'post-checkout: índice sin regenerar' >&2\nexit 5\n");
  const std::string notice = "El hook post-checkout falló (código 5) y Git siguió con el rebase.";
  for (const bool in_place : {true, false}) {
    for (const bool interactive : {false, true}) {
      SCOPED_TRACE(std::string(in_place ? "in place" : "isolated") + (interactive ? ", interactive" : ""));
      git_out(repo, {"-c", "core.hooksPath=/dev/null", "checkout", "-q", in_place ? "topic" : "main"});
      Json args = rebase_args("topic", "main");
      if (interactive) {
        args["plan"] = Json::array();
        for (const std::string& hash : hashes) args["plan"].push_back(plan_item(hash, "pick"));
      }
      auto answer = app.call(interactive ? "interactive_rebase" : "rebase_branches", args);
      ASSERT_TRUE(answer) << answer.error();
      EXPECT_EQ(answer.value()["status"], "completed");
      const std::string output = answer.value()["output"];
      EXPECT_NE(output.find(notice + "\n"), std::string::npos) << output;
      EXPECT_NE(output.find("post-checkout: índice sin regenerar"), std::string::npos) << output;
      EXPECT_EQ(output.find_first_of("\x1b\r"), std::string::npos) << output;
      EXPECT_EQ(parent(first_of_topic()), main_tip);
      EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"t1", "t2"}));
      EXPECT_TRUE(stored().empty());
      git_out(repo, {"-c", "core.hooksPath=/dev/null", "checkout", "-q", "main"});
      git_out(repo, {"branch", "-f", "topic", topic_before});
    }
  }
  // A hook that passes says nothing. (The test's own checkouts run no hook.)
  hook("post-checkout", "exit 0\n");
  git_out(repo, {"-c", "core.hooksPath=/dev/null", "checkout", "-q", "topic"});
  auto quiet = app.call("rebase_branches", rebase_args("topic", "main"));
  ASSERT_TRUE(quiet) << quiet.error();
  EXPECT_EQ(quiet.value()["output"].get<std::string>().find("post-checkout"), std::string::npos);
}

TEST_F(RebaseRunTest, OtherBranchesNeverMoveWithTheRebasedOne) {
  auto hashes = topic_behind_main({"t1", "t2"});
  git_out(repo, {"branch", "marker", hashes[0]});
  git_out(repo, {"config", "rebase.updateRefs", "true"});
  auto answer = app.call("rebase_branches", rebase_args("topic", "main"));
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(tip("marker"), hashes[0]);
}

TEST_F(RebaseRunTest, ConflictInPlaceStopsThenContinuesOnceResolved) {
  commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic edit");
  commits_on("topic", {"t2"});
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main edit");
  git_out(repo, {"checkout", "-q", "topic"});
  ::testing::internal::CaptureStderr();
  auto answer = app.call("rebase_branches", rebase_args("topic", "main"));
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer.value()["status"], "conflicted");
  const Json& op = answer.value()["operation"];
  EXPECT_NE(op["failureDetail"].get<std::string>().find("could not apply"), std::string::npos);
  EXPECT_EQ(answer.value()["output"], op["failureDetail"]);
  EXPECT_EQ(op["appliedCommits"], 1);
  EXPECT_EQ(op["totalCommits"], 2);
  EXPECT_FALSE(op["currentCommit"].is_null());
  EXPECT_NE(diagnostics.find("event=conflicted detail=Git retained an active rebase"), std::string::npos);

  EXPECT_EQ(call("continue_rebase", repo_args()), "error:Todavía hay archivos con conflictos sin resolver.");
  EXPECT_EQ(stored()[0].status, "conflicted");
  write_file(repo + "/a.txt", "one\nBOTH\nthree\n");
  git_out(repo, {"add", "a.txt"});
  auto continued = app.call("continue_rebase", repo_args(op["operationId"]));
  ASSERT_TRUE(continued) << continued.error();
  EXPECT_EQ(continued.value()["status"], "completed");
  EXPECT_EQ(continued.value()["operation"]["status"], "completed");
  EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"topic edit", "t2"}));
  EXPECT_TRUE(stored().empty());
}

TEST_F(RebaseRunTest, SkipDropsTheStoppedCommitAndFinishes) {
  commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic edit");
  commits_on("topic", {"t2"});
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main edit");
  auto answer = app.call("rebase_branches", rebase_args("topic", "main"));
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_EQ(answer.value()["status"], "conflicted");
  const std::string folder = answer.value()["operation"]["temporaryWorktreePath"];
  EXPECT_TRUE(fs::exists(folder));
  auto skipped = app.call("skip_rebase", repo_args());
  ASSERT_TRUE(skipped) << skipped.error();
  EXPECT_EQ(skipped.value()["status"], "completed");
  EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"t2"}));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(call("skip_rebase", repo_args()), "error:No hay un rebase pendiente para omitir.");
}

TEST_F(RebaseRunTest, AbortPutsTheBranchBackAlsoAfterATerminalAbort) {
  commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic edit");
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main edit");
  const std::string topic_before = tip("topic");

  // Isolated: the worktree goes with the record.
  auto isolated = app.call("rebase_branches", rebase_args("topic", "main"));
  ASSERT_TRUE(isolated) << isolated.error();
  const std::string folder = isolated.value()["operation"]["temporaryWorktreePath"];
  auto aborted = app.call("abort_rebase", repo_args());
  ASSERT_TRUE(aborted) << aborted.error();
  EXPECT_EQ(aborted.value()["status"], "aborted");
  EXPECT_EQ(aborted.value()["output"], "");
  EXPECT_EQ(aborted.value()["operation"]["status"], "aborted");
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(tip("topic"), topic_before);
  EXPECT_TRUE(stored().empty());

  // In place, aborted in a terminal first.
  git_out(repo, {"checkout", "-q", "topic"});
  auto in_place = app.call("rebase_branches", rebase_args("topic", "main"));
  ASSERT_TRUE(in_place) << in_place.error();
  ASSERT_EQ(in_place.value()["status"], "conflicted");
  git_out(repo, {"rebase", "--abort"});
  auto again = app.call("abort_rebase", repo_args());
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again.value()["status"], "aborted");
  EXPECT_EQ(again.value()["output"], "");
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(call("abort_rebase", repo_args()), "error:No hay un rebase pendiente para abortar.");
  EXPECT_EQ(call("continue_rebase", repo_args()), "error:No hay un rebase pendiente para continuar.");
}

TEST_F(RebaseRunTest, ARebaseStartedInATerminalIsContinuedWithoutARecord) {
  commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic edit");
  commits_on("topic", {"t2"});
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main edit");
  git_out(repo, {"checkout", "-q", "topic"});
  EXPECT_NE(git_status(repo, {"rebase", "main"}), 0);
  write_file(repo + "/a.txt", "one\nBOTH\nthree\n");
  git_out(repo, {"add", "a.txt"});
  // An identifier that names no record of the repository acts on the workspace the same way.
  auto continued = app.call("continue_rebase", repo_args("rebase-0-0-0"));
  ASSERT_TRUE(continued) << continued.error();
  EXPECT_EQ(continued.value()["status"], "completed");
  EXPECT_TRUE(continued.value()["operation"].is_null());
  EXPECT_EQ(messages("main", "topic"), (std::vector<std::string>{"topic edit", "t2"}));
}

TEST_F(RebaseRunTest, CleanupRefusesAnyStatusButFailed) {
  commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic edit");
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main edit");
  auto answer = app.call("rebase_branches", rebase_args("topic", "main"));
  ASSERT_TRUE(answer) << answer.error();
  const Json id = answer.value()["operation"]["operationId"];
  EXPECT_EQ(call("cleanup_rebase_operation", Json{{"repoPath", repo}, {"operationId", id}}),
            "error:Solo se puede limpiar una operación inválida.");

  // A failed isolated record whose worktree folder was deleted: removed, Git's list pruned.
  auto record = stored()[0];
  fs::remove_all(*record.temporary_worktree_path);
  record.status = "failed";
  ASSERT_TRUE(git::rebases::store_rebase_operation(data_dir, record));
  EXPECT_EQ(call("cleanup_rebase_operation", Json{{"repoPath", repo}, {"operationId", id}}), "ok:null");
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(git_out(repo, {"worktree", "list", "--porcelain"}).find("rebase-worktrees"), std::string::npos);
}

TEST_F(RebaseRunTest, ARebaseFinishedInATerminalIsRecognised) {
  commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic edit");
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main edit");
  git_out(repo, {"checkout", "-q", "topic"});
  auto answer = app.call("rebase_branches", rebase_args("topic", "main"));
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_EQ(answer.value()["status"], "conflicted");
  write_file(repo + "/a.txt", "one\nBOTH\nthree\n");
  git_out(repo, {"add", "a.txt"});
  git_out(repo, {"rebase", "--continue"});
  EXPECT_EQ(call("continue_rebase", repo_args()), "error:Git ya no reconoce el rebase pendiente.");
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_EQ(call("get_pending_rebase", Json{{"repoPath", repo}}), "ok:null");
  EXPECT_TRUE(stored().empty());
}

TEST_F(RebaseRunTest, AFileInPlaceOfTheWorktreesFolderLeavesAPreparingRecord) {
  topic_behind_main({"t1"});
  write_file(worktrees_dir(), "not a folder");
  auto answer = app.call("rebase_branches", rebase_args("topic", "main"));
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().rfind("No se pudo preparar el directorio del rebase: ", 0), 0u) << answer.error();
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].status, "preparing");
}

}  // namespace
}  // namespace tw::rebasetest
