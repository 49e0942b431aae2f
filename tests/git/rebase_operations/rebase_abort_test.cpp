// The abort of a rebase never takes a byte of the user's. Files the user wrote while the rebase
// waited, at paths a later step creates, stand in the way of Git's reset: the abort is refused
// with Git's text and every file stays as it was, whatever it holds (a step's exact content
// included). Only the files of a step Git left half applied, identical in bytes and mode to
// what that step writes, are moved out of Git's way, into a folder the answer names, and put
// back when Git still refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "killed_rebase_support.h"
#include "rebase_test_support.h"

namespace tw::rebasetest {
namespace {

constexpr const char* kStep2 = "content of step 2\n";
constexpr const char* kStep3 = "content of step 3\n";
constexpr const char* kStep3Notes = "content of f4 in step 3\n";
constexpr const char* kNotes = "the user's own notes\n";

// A file of the work tree as the user has it: its bytes and its permission bits.
struct UserFile {
  std::string bytes;
  unsigned mode = 0;
  bool operator==(const UserFile&) const = default;
};

// Every file of the work tree outside Git's folder, by its path.
std::map<std::string, UserFile> work_tree_files(const std::string& top) {
  std::map<std::string, UserFile> files;
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path().filename() == ".git") {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    struct stat info {};
    ::lstat(it->path().c_str(), &info);
    files[fs::relative(it->path(), top).string()] = UserFile{read_file(it->path()), info.st_mode & 07777u};
  }
  return files;
}

std::string describe(const std::map<std::string, UserFile>& files) {
  std::string out;
  for (const auto& [path, file] : files) out += path + " " + std::to_string(file.mode) + " " + file.bytes;
  return out;
}

class RebaseAbortTest : public RebaseTest {
 protected:
  void SetUp() override {
    RebaseTest::SetUp();
    top = repo;
  }

  // A fresh repository for one row: "feature" of three steps (the first changes a.txt's third
  // line when `conflicting`, else adds f1.txt; the second adds f2.txt; the third changes it
  // and adds f4.txt), "main" moved on, "feature" checked out.
  void make_repository(const std::string& name, bool conflicting) {
    repo = top + "-" + name;
    init_with_identity(repo);
    git_out(repo, {"config", "core.hooksPath", hooks()});
    commit_files(repo, {{"a.txt", "one\ntwo\nthree\n"}}, "first");
    if (conflicting)
      commit_on("feature", {{"a.txt", "one\ntwo\nFEATURE\n"}}, "Step 1");
    else
      commit_on("feature", {{"f1.txt", "f1\n"}}, "Step 1");
    commit_on("feature", {{"f2.txt", kStep2}}, "Step 2");
    commit_on("feature", {{"f2.txt", kStep3}, {"f4.txt", kStep3Notes}}, "Step 3");
    commit_files(repo, {{"a.txt", conflicting ? "one\ntwo\nMAIN\n" : "one\ntwo\nthree\n"}, {"main.txt", "m\n"}},
                 "main moves");
    git_out(repo, {"checkout", "-q", "feature"});
  }

  std::string hooks() const { return repo + "-hooks"; }
  // The stored rebase records of this row's repository.
  std::vector<git::rebases::RebaseOperation> records_here() {
    std::vector<git::rebases::RebaseOperation> here;
    for (auto& operation : stored())
      if (operation.repository_path == repo) here.push_back(std::move(operation));
    return here;
  }
  std::string set_aside_root() const { return repo + "/.git/tarnwick-apartados"; }
  Json answer(const std::string& name, const Json& args) { return Json::parse(invoke(name, args.dump())); }

  // Git held after the commit of the first step and killed with the application, then Git
  // seen to begin the second step: it is in the done list and its file in the work tree, as a
  // Git killed before it wrote the index leaves them. Another file of the user's lies beside.
  void leave_second_step_half_written() {
    CountedHook hook(hooks(), "post-commit", repo + "-marks");
    ASSERT_TRUE(kill_runner_and_git_in(hook, 1, "rebase_branches", rebase_args("feature", "main").dump()));
    mark_next_step_done(repo);
    write_file(repo + "/f2.txt", kStep2);
    ::chmod((repo + "/f2.txt").c_str(), 0644);
  }

  // The refusal changed nothing: the sentence naming the files in the way, with Git's text of
  // them as its detail, every file as it was, the rebase still pending, the branch where it
  // was, nothing set aside.
  void expect_refused_unchanged(const std::map<std::string, UserFile>& before, const std::string& feature) {
    const Json refused = answer("abort_rebase", repo_args());
    ASSERT_TRUE(refused.contains("error")) << refused.dump();
    EXPECT_EQ(refused["kind"], "would-overwrite") << refused.dump();
    EXPECT_EQ(refused["error"].get<std::string>().rfind("Git se detuvo para no sobrescribir tu", 0), 0u)
        << refused.dump();
    EXPECT_NE(refused["detail"].get<std::string>().find("would be overwritten by reset"), std::string::npos)
        << refused.dump();
    const auto after = work_tree_files(repo);
    EXPECT_EQ(after, before) << "before: " << describe(before) << "\nafter: " << describe(after);
    EXPECT_TRUE(fs::exists(rebase_state_file(repo, "")));
    EXPECT_EQ(tip("feature"), feature);
    EXPECT_FALSE(fs::exists(set_aside_root()));
  }

  // The abort went through: the branch is back, and the file Git wrote for the step is kept
  // whole in the folder the answer names.
  void expect_aborted_with_step_file_kept(const std::map<std::string, UserFile>& before, const std::string& feature);

  std::string top;
};

// The user writes files at paths a later step creates while the rebase waits on its first
// step's conflicts; the abort is pressed.
TEST_F(RebaseAbortTest, FilesTheUserWroteDuringAStopAreNeverTakenByTheAbort) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // the user's, written during the stop
    unsigned mode;                                           // of f2.txt
    bool autocrlf_input;
    bool in_a_terminal;  // the rebase was started with `git rebase`, not by the application
  };
  const Row rows[] = {
      {"step 2's content", {{"f2.txt", kStep2}}, 0644, false, false},
      {"bytes no commit has", {{"f2.txt", "content of step 2\r\n"}}, 0644, true, false},
      {"the tip's content, executable", {{"f2.txt", kStep3}}, 0755, false, false},
      {"step 2's content and notes of the user's", {{"f2.txt", kStep2}, {"f4.txt", kNotes}}, 0644, false, false},
      {"step 2's content, rebase started in a terminal", {{"f2.txt", kStep2}}, 0644, false, true},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    make_repository(std::to_string(++n), true);
    const std::string feature = tip("feature");
    if (row.autocrlf_input) git_out(repo, {"config", "core.autocrlf", "input"});
    if (row.in_a_terminal) {
      ASSERT_NE(git_status(repo, {"rebase", "main"}), 0);
    } else {
      const Json stopped = answer("rebase_branches", rebase_args("feature", "main"));
      ASSERT_TRUE(stopped.contains("ok")) << stopped.dump();
      ASSERT_EQ(stopped["ok"]["status"], "conflicted") << stopped.dump();
    }
    for (const auto& [path, bytes] : row.files) write_file(repo + "/" + path, bytes);
    ::chmod((repo + "/f2.txt").c_str(), row.mode);
    const auto before = work_tree_files(repo);

    expect_refused_unchanged(before, feature);
    // Pressed again, the same: nothing was taken the first time that the second could lose.
    expect_refused_unchanged(before, feature);
    if (!row.in_a_terminal) {
      const auto records = records_here();
      EXPECT_EQ(records.size(), 1u);
      for (const auto& record : records) EXPECT_EQ(record.status, "conflicted");
    }
  }
}

// A step Git left half written: its file is moved out of the way only when it is byte for byte
// and mode for mode what the step writes, and only a file of that step; it is kept, where the
// answer says, or put back when Git refuses for a file of the user's.
TEST_F(RebaseAbortTest, OnlyTheFilesOfAStepLeftHalfWrittenAreMovedAsideAndKept) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // written after Git's own f2.txt
    unsigned mode;                                           // of f2.txt
    bool aborted;
  };
  const Row rows[] = {
      {"Git's file alone", {}, 0644, true},
      {"Git's file and the user's notes at a later step's path", {{"f4.txt", kNotes}}, 0644, false},
      {"the step's content with another mode", {}, 0755, false},
      {"another step's content", {{"f2.txt", kStep3}}, 0644, false},
      {"the step's content and a later step's exact content", {{"f4.txt", kStep3Notes}}, 0644, false},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    make_repository("moved-" + std::to_string(++n), false);
    const std::string feature = tip("feature");
    ASSERT_NO_FATAL_FAILURE(leave_second_step_half_written());
    write_file(repo + "/mine.txt", kNotes);
    for (const auto& [path, bytes] : row.files) write_file(repo + "/" + path, bytes);
    ::chmod((repo + "/f2.txt").c_str(), row.mode);
    const auto before = work_tree_files(repo);
    const Json pending = answer("get_pending_rebase", Json{{"repoPath", repo}});
    ASSERT_TRUE(pending.contains("ok") && pending["ok"].is_object()) << pending.dump();
    EXPECT_EQ(pending["ok"]["status"], "interrupted") << pending.dump();
    if (row.aborted)
      expect_aborted_with_step_file_kept(before, feature);
    else
      expect_refused_unchanged(before, feature);
  }
}

void RebaseAbortTest::expect_aborted_with_step_file_kept(const std::map<std::string, UserFile>& before,
                                                         const std::string& feature) {
  const Json aborted = answer("abort_rebase", repo_args());
  ASSERT_TRUE(aborted.contains("ok")) << aborted.dump();
  EXPECT_EQ(aborted["ok"]["status"], "aborted") << aborted.dump();
  EXPECT_EQ(tip("feature"), feature);
  EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/feature");
  EXPECT_FALSE(fs::exists(rebase_state_file(repo, "")));
  // The answer names the folder; the file Git wrote is there whole, with its mode.
  const std::string output = aborted["ok"]["output"].get<std::string>();
  ASSERT_TRUE(fs::exists(set_aside_root())) << output;
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(set_aside_root())) folders.push_back(entry.path().string());
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_NE(output.find("«" + folders[0] + "»"), std::string::npos) << output;
  EXPECT_NE(output.find("f2.txt"), std::string::npos) << output;
  const auto kept = work_tree_files(folders[0]);
  ASSERT_EQ(kept.size(), 1u) << describe(kept);
  EXPECT_EQ(kept.at("f2.txt"), before.at("f2.txt"));
  // The work tree is the branch's again, with the user's own file.
  EXPECT_EQ(read_file(repo + "/f2.txt"), kStep3);
  EXPECT_EQ(work_tree_files(repo).at("mine.txt"), before.at("mine.txt"));
  EXPECT_EQ(git_out(repo, {"status", "--porcelain", "--untracked-files=all"}), "?? mine.txt\n");
  EXPECT_TRUE(records_here().empty());
}

}  // namespace
}  // namespace tw::rebasetest
