// A way out of a stopped operation never takes what the user did during the stop. A rebase, a
// merge, a cherry-pick and a revert stop on a conflict; the user stages a new file of their own
// and a change, edits a tracked file without staging it (and, for a rebase, stages a change and
// edits it again); then the abort or the skip runs. Every byte is afterwards where Git left it, or
// in the set-aside folder the answer names; Git ends the operation as it always does, HEAD on its
// branch. Git's refusal leaves nothing behind.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "../merge_operations/merge_test_support.h"

namespace tw::mergetest {
namespace {

// One piece of the user's work at the stop: the file, the bytes to find again, and, for a
// staged version the work tree no longer holds, the name it is kept under.
struct UserWork {
  std::string path;
  std::string bytes;
  std::string kept_as;
};

class StopWorkTest;

struct Stop {
  const char* name;
  // Brings the repository to the stop and answers the folder Git stopped in.
  std::function<std::string(StopWorkTest&)> stop;
  const char* way_out;
  // Whether Git's way out resets every tracked file (an unstaged edit too).
  bool resets_everything;
  // The branch HEAD is to be on afterwards.
  const char* branch;
};

class StopWorkTest : public MergeTest {
 public:
  using MergeTest::repo;

  // main and topic change a.txt's second line; topic also adds t.txt in a second commit; main
  // has base.txt and otro.txt, and a later commit changes the line "X" brought.
  void make_history() {
    commit_files(repo, {{"base.txt", "base\n"}, {"otro.txt", "otro\n"}, {"doble.txt", "doble\n"}}, "files");
    topic_commit = commit_on("topic", {{"a.txt", "one\ntwo, topic\nthree\n"}}, "Topic 1");
    commit_on("topic", {{"t.txt", "t\n"}}, "Topic 2");
    to_revert = commit_files(repo, {{"a.txt", "one\ntwo, main\nthree\n"}}, "Main 1");
    commit_files(repo, {{"a.txt", "one\ntwo, main again\nthree\n"}}, "Main 2");
  }

  std::string stopped_rebase(bool isolated) {
    make_history();
    if (!isolated) git_out(repo, {"checkout", "-q", "topic"});
    const std::string answer =
        call("rebase_branches", Json{{"repoPath", repo}, {"sourceBranch", "topic"}, {"baseBranch", "main"}});
    EXPECT_NE(answer.find("\"status\":\"conflicted\""), std::string::npos) << answer;
    if (!isolated) return repo;
    const Json pending = Json::parse(call("get_pending_rebase", Json{{"repoPath", repo}}).substr(3));
    return pending.value("temporaryWorktreePath", "");
  }

  // An isolated merge of topic into main, stopped on its conflict; the folder of its worktree.
  std::string stopped_isolated_merge() {
    make_history();
    git_out(repo, {"checkout", "-q", "topic"});
    const std::string answer =
        call("merge_branches", Json{{"repoPath", repo}, {"sourceBranch", "topic"}, {"targetBranch", "main"}});
    EXPECT_NE(answer.find("\"status\":\"conflicted\""), std::string::npos) << answer;
    const Json pending = Json::parse(call("get_pending_merge", Json{{"repoPath", repo}}).substr(3));
    return pending.value("temporaryWorktreePath", "");
  }

  std::string stopped_on(const std::string& name, const Json& args) {
    make_history();
    const std::string answer = call(name, args);
    EXPECT_EQ(answer.rfind("error:", 0) == 0 || answer.find("conflicted") != std::string::npos, true) << answer;
    EXPECT_FALSE(git_out(repo, {"ls-files", "--unmerged"}).empty()) << name << " stopped on a conflict";
    return repo;
  }

  // The user's work during the stop in `folder`.
  std::vector<UserWork> work_during_stop(const std::string& folder, bool resets_everything) {
    std::vector<UserWork> work = {
        {"trabajo.txt", "trabajo del usuario\n", ""},
        {"base.txt", "base cambiada por el usuario\n", ""},
        {"otro.txt", "otro editado sin preparar\n", ""},
    };
    write_file(folder + "/trabajo.txt", work[0].bytes);
    write_file(folder + "/base.txt", work[1].bytes);
    git_out(folder, {"add", "--", "trabajo.txt", "base.txt"});
    write_file(folder + "/otro.txt", work[2].bytes);
    if (resets_everything) {
      // Staged, then edited again: both versions are the user's.
      write_file(folder + "/doble.txt", "doble preparado\n");
      git_out(folder, {"add", "--", "doble.txt"});
      write_file(folder + "/doble.txt", "doble editado después\n");
      work.push_back({"doble.txt", "doble editado después\n", ""});
      work.push_back({"doble.txt", "doble preparado\n", "doble.txt.preparado"});
    }
    return work;
  }

  std::vector<std::string> set_aside_folders() {
    std::vector<std::string> out;
    const fs::path root = fs::path(repo) / ".git" / "tarnwick-apartados";
    if (!fs::exists(root)) return out;
    for (const auto& entry : fs::directory_iterator(root)) out.push_back(entry.path().string());
    return out;
  }

  std::string topic_commit;
  std::string to_revert;
};

TEST_F(StopWorkTest, AWayOutKeepsWhatTheUserDidDuringTheStopAndSaysWhere) {
  const Stop stops[] = {
      {"abort of a rebase", [](StopWorkTest& t) { return t.stopped_rebase(false); }, "abort_rebase", true, "topic"},
      {"skip of a rebase", [](StopWorkTest& t) { return t.stopped_rebase(false); }, "skip_rebase", true, "topic"},
      {"skip of an isolated rebase", [](StopWorkTest& t) { return t.stopped_rebase(true); }, "skip_rebase", true,
       "main"},
      // The temporary worktree goes whole: nothing of the user's may stay in it.
      {"abort of an isolated rebase", [](StopWorkTest& t) { return t.stopped_rebase(true); }, "abort_rebase", true,
       "main"},
      {"abort of an isolated merge", [](StopWorkTest& t) { return t.stopped_isolated_merge(); }, "abort_merge", true,
       "topic"},
      {"abort of a merge",
       [](StopWorkTest& t) {
         return t.stopped_on("merge_branches",
                             Json{{"repoPath", t.repo}, {"sourceBranch", "topic"}, {"targetBranch", "main"}});
       },
       "abort_merge", false, "main"},
      {"abort of a cherry-pick",
       [](StopWorkTest& t) {
         return t.stopped_on("cherry_pick_commit", Json{{"repoPath", t.repo}, {"commitHash", t.topic_commit}});
       },
       "abort_cherry_pick", false, "main"},
      {"abort of a revert",
       [](StopWorkTest& t) {
         return t.stopped_on("revert_commit", Json{{"repoPath", t.repo}, {"commitHash", t.to_revert}});
       },
       "abort_cherry_pick", false, "main"},
  };
  int n = 0;
  const std::string top = repo;
  for (const Stop& s : stops) {
    SCOPED_TRACE(s.name);
    repo = top + "-" + std::to_string(++n);
    init_with_identity(repo);
    commit_files(repo, {{"a.txt", "one\ntwo\nthree\n"}}, "first");
    const std::string folder = s.stop(*this);
    ASSERT_FALSE(folder.empty());
    const std::vector<UserWork> work = work_during_stop(folder, s.resets_everything);

    const std::string answer = call(s.way_out, Json{{"repoPath", repo}});
    ASSERT_EQ(answer.rfind("ok:", 0), 0u) << answer;
    const std::vector<std::string> folders = set_aside_folders();
    EXPECT_EQ(folders.size(), 1u) << "one folder holds what was set aside: " << answer;
    const std::string aside = folders.empty() ? repo + "/.git/tarnwick-apartados/none" : folders[0];
    EXPECT_NE(answer.find("«" + aside + "»"), std::string::npos) << "the answer names the folder: " << answer;
    const Json said = Json::parse(answer.substr(3));
    if (said.is_object()) {
      EXPECT_TRUE(said.contains("setAside")) << answer;
      EXPECT_EQ(said.value("setAside", Json::object()).value("folder", ""), aside);
      EXPECT_NE(said.value("setAside", Json::object()).value("notice", "").find(aside), std::string::npos);
    }
    for (const UserWork& piece : work) {
      const std::string kept = aside + "/" + (piece.kept_as.empty() ? piece.path : piece.kept_as);
      const bool in_place =
          fs::exists(folder + "/" + piece.path) && read_file(folder + "/" + piece.path) == piece.bytes;
      const bool set_aside = fs::exists(kept) && read_file(kept) == piece.bytes;
      EXPECT_TRUE(in_place || set_aside) << piece.path << " «" << piece.bytes << "» is lost";
    }
    // An unstaged edit Git keeps in place is not copied.
    if (!s.resets_everything) {
      EXPECT_EQ(read_file(repo + "/otro.txt"), "otro editado sin preparar\n");
      EXPECT_FALSE(fs::exists(aside + "/otro.txt"));
    }
    // Git ended the operation as it always does.
    const std::string git_dir = repo + "/.git/";
    for (const char* state : {"rebase-merge", "rebase-apply", "MERGE_HEAD", "CHERRY_PICK_HEAD", "REVERT_HEAD"})
      EXPECT_FALSE(fs::exists(git_dir + state)) << state;
    EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), std::string("refs/heads/") + s.branch);
  }
}

// A way out Git refuses (a file of the user's in the way of the rebase's start) changes nothing:
// the copies go again and no set-aside folder is left.
TEST_F(StopWorkTest, ARefusedWayOutLeavesNothingAside) {
  const std::string folder = stopped_rebase(false);
  work_during_stop(folder, true);
  // The start, topic's tip, holds t.txt, which the stop has not written yet: a file of the
  // user's there stands in the way of Git's reset.
  write_file(repo + "/t.txt", "the user's own t\n");
  const std::string before = whole_state(repo);

  const std::string answer = call("abort_rebase", Json{{"repoPath", repo}});
  ASSERT_EQ(answer.rfind("error:", 0), 0u) << answer;
  EXPECT_EQ(whole_state(repo), before);
  EXPECT_TRUE(set_aside_folders().empty());
  EXPECT_TRUE(fs::exists(repo + "/.git/rebase-merge"));
}

}  // namespace
}  // namespace tw::mergetest
