// An operation's temporary worktree goes when the operation ends, and the user may have worked
// there (the conflict editor does, and the worktree manager opens it): whatever way it goes, an
// untracked file, an ignored file and a folder of the user's are moved into the operation's
// set-aside folder first, and the answer names it.
#include <gtest/gtest.h>

#include <functional>

#include "../merge_operations/merge_test_support.h"

namespace tw::mergetest {
namespace {

class WorktreeLeftoversTest;

struct Ending {
  const char* name;
  // Starts the operation, which stops on a conflict in its temporary worktree.
  const char* start;
  // Ends it once the user's files are in the worktree; the answer as `call` gives it.
  std::function<std::string(WorktreeLeftoversTest&, const std::string& worktree, const std::string& id)> end;
};

class WorktreeLeftoversTest : public MergeTest {
 public:
  using MergeTest::call;
  using MergeTest::repo;

  // main and topic change a.txt's second line; "*.log" is ignored; main stays checked out, so
  // that an operation on topic runs in a temporary worktree.
  void make_history() {
    commit_files(repo, {{".gitignore", "*.log\n"}}, "ignore logs");
    commit_on("topic", {{"a.txt", "one\ntwo, topic\nthree\n"}}, "Topic 1");
    commit_files(repo, {{"a.txt", "one\ntwo, main\nthree\n"}}, "Main 1");
  }

  // The conflict resolved and staged in the worktree, as the conflict editor leaves it.
  static void resolve(const std::string& worktree) {
    write_file(worktree + "/a.txt", "one\ntwo, both\nthree\n");
    git_out(worktree, {"add", "--", "a.txt"});
  }

  Json pending_record(const std::string& name) {
    const std::string answer = call(name, Json{{"repoPath", repo}});
    EXPECT_EQ(answer.rfind("ok:", 0), 0u) << answer;
    return Json::parse(answer.substr(3));
  }
};

TEST_F(WorktreeLeftoversTest, WhatTheUserLeftInATemporaryWorktreeIsKeptWhereverItGoes) {
  const Ending endings[] = {
      {"a rebase continued to its end", "rebase_branches",
       [](WorktreeLeftoversTest& t, const std::string& worktree, const std::string&) {
         resolve(worktree);
         return t.call("continue_rebase", Json{{"repoPath", t.repo}});
       }},
      {"a rebase skipped to its end", "rebase_branches",
       [](WorktreeLeftoversTest& t, const std::string&, const std::string&) {
         return t.call("skip_rebase", Json{{"repoPath", t.repo}});
       }},
      {"a rebase finished by hand, found at opening", "rebase_branches",
       [](WorktreeLeftoversTest& t, const std::string& worktree, const std::string&) {
         resolve(worktree);
         git_out(worktree, {"-c", "core.editor=true", "rebase", "--continue"});
         return t.call("get_pending_rebase", Json{{"repoPath", t.repo}});
       }},
      {"a rebase given up by hand, cleaned up", "rebase_branches",
       [](WorktreeLeftoversTest& t, const std::string& worktree, const std::string& id) {
         git_out(worktree, {"rebase", "--abort"});
         EXPECT_EQ(t.pending_record("get_pending_rebase").value("status", ""), "failed");
         return t.call("cleanup_rebase_operation", Json{{"repoPath", t.repo}, {"operationId", id}});
       }},
      {"a merge continued to its end", "merge_branches",
       [](WorktreeLeftoversTest& t, const std::string& worktree, const std::string&) {
         resolve(worktree);
         return t.call("continue_merge", Json{{"repoPath", t.repo}});
       }},
  };
  int n = 0;
  const std::string top = repo;
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.name);
    repo = top + "-" + std::to_string(++n);
    init_with_identity(repo);
    commit_files(repo, {{"a.txt", "one\ntwo\nthree\n"}}, "first");
    make_history();
    const bool rebase = std::string(e.start) == "rebase_branches";
    const Json started = rebase ? Json{{"repoPath", repo}, {"sourceBranch", "topic"}, {"baseBranch", "main"}}
                                : Json{{"repoPath", repo}, {"sourceBranch", "main"}, {"targetBranch", "topic"}};
    const std::string answer = call(e.start, started);
    ASSERT_NE(answer.find("\"status\":\"conflicted\""), std::string::npos) << answer;
    const Json record = pending_record(rebase ? "get_pending_rebase" : "get_pending_merge");
    const std::string worktree = record.value("temporaryWorktreePath", "");
    const std::string id = record.value("operationId", "");
    ASSERT_FALSE(worktree.empty()) << record.dump();

    write_file(worktree + "/notas.txt", "notas del usuario\n");
    write_file(worktree + "/depuracion.log", "registro ignorado\n");
    write_file(worktree + "/borrador/idea.md", "# Idea\n");

    const std::string ended = e.end(*this, worktree, id);
    ASSERT_EQ(ended.rfind("ok:", 0), 0u) << ended;
    const std::string aside = repo + "/.git/tarnwick-apartados/" + id;
    EXPECT_NE(ended.find("«" + aside + "»"), std::string::npos) << "the answer names the folder: " << ended;
    EXPECT_EQ(read_file(aside + "/notas.txt"), "notas del usuario\n");
    EXPECT_EQ(read_file(aside + "/depuracion.log"), "registro ignorado\n");
    EXPECT_EQ(read_file(aside + "/borrador/idea.md"), "# Idea\n");
    EXPECT_FALSE(fs::exists(worktree)) << "the worktree went";
    EXPECT_EQ(git_out(repo, {"worktree", "list", "--porcelain"}).find(worktree), std::string::npos);
  }
}

}  // namespace
}  // namespace tw::mergetest
