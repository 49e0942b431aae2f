// The abort of a rebase never takes a byte of the user's. Files the user wrote while the rebase
// waited, at paths a later step creates, stand in the way of Git's reset: the abort is refused
// with Git's text and every file stays as it was, whatever it holds (a step's exact content
// included). Only the files of a step Git left half applied, identical in bytes and mode to
// what that step writes (whatever their length), are moved out of Git's way, into a folder the
// answer names, and put back when Git still refuses. An isolated rebase's abort takes its
// temporary worktree away, but first moves what the user wrote there into such a folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>

#include "killed_rebase_support.h"
#include "platform/local_files.h"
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
  for (const auto& [path, file] : files)
    out += path + " " + std::to_string(file.mode) + " " +
           (file.bytes.size() > 200 ? std::to_string(file.bytes.size()) + " bytes\n" : file.bytes);
  return out;
}

// A file of `size` zero bytes at `path` that takes no room on disk.
void sparse_file(const std::string& path, std::size_t size) {
  write_file(path, "");
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
}

class RebaseAbortTest : public RebaseTest {
 protected:
  void SetUp() override {
    RebaseTest::SetUp();
    top = repo;
  }

  // A fresh repository for one row: "feature" of three steps (the first changes a.txt's third
  // line when `conflicting`, else adds f1.txt; the second adds f2.txt, kStep2 or, with
  // `step2_size`, that many zero bytes; the third changes it and adds f4.txt), "main" moved
  // on, "feature" checked out.
  void make_repository(const std::string& name, bool conflicting, std::size_t step2_size = 0) {
    repo = top + "-" + name;
    init_with_identity(repo);
    git_out(repo, {"config", "core.hooksPath", hooks()});
    commit_files(repo, {{"a.txt", "one\ntwo\nthree\n"}}, "first");
    if (conflicting)
      commit_on("feature", {{"a.txt", "one\ntwo\nFEATURE\n"}}, "Step 1");
    else
      commit_on("feature", {{"f1.txt", "f1\n"}}, "Step 1");
    if (step2_size == 0) {
      commit_on("feature", {{"f2.txt", kStep2}}, "Step 2");
    } else {
      git_out(repo, {"checkout", "-q", "feature"});
      sparse_file(repo + "/f2.txt", step2_size);
      git_out(repo, {"add", "f2.txt"});
      git_out(repo, {"commit", "-q", "-m", "Step 2"});
      git_out(repo, {"checkout", "-q", "main"});
    }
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
  void leave_second_step_half_written(std::size_t step2_size = 0) {
    CountedHook hook(hooks(), "post-commit", repo + "-marks");
    ASSERT_TRUE(kill_runner_and_git_in(hook, 1, "rebase_branches", rebase_args("feature", "main").dump()));
    mark_next_step_done(repo);
    if (step2_size == 0)
      write_file(repo + "/f2.txt", kStep2);
    else
      sparse_file(repo + "/f2.txt", step2_size);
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
    std::size_t step2_size;  // of the step's f2.txt, zero bytes; 0 for kStep2
    std::size_t left_size;   // of the f2.txt Git left, the same way
  };
  // Longer than any file of the application's own: a file in the work tree is compared whole.
  constexpr std::size_t kLonger = platform::kLargestOwnFile + 1;
  const Row rows[] = {
      {"Git's file alone", {}, 0644, true, 0, 0},
      {"Git's file and the user's notes at a later step's path", {{"f4.txt", kNotes}}, 0644, false, 0, 0},
      {"the step's content with another mode", {}, 0755, false, 0, 0},
      {"another step's content", {{"f2.txt", kStep3}}, 0644, false, 0, 0},
      {"the step's content and a later step's exact content", {{"f4.txt", kStep3Notes}}, 0644, false, 0, 0},
      {"Git's file alone, longer than any file of the application's own", {}, 0644, true, kLonger, kLonger},
      {"the step's long content and one byte more", {}, 0644, false, kLonger, kLonger + 1},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    make_repository("moved-" + std::to_string(++n), false, row.step2_size);
    const std::string feature = tip("feature");
    ASSERT_NO_FATAL_FAILURE(leave_second_step_half_written(row.left_size));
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
  // The answer says so apart from its words too: the folder and the files moved there.
  ASSERT_TRUE(aborted["ok"].contains("setAside")) << aborted.dump();
  EXPECT_EQ(aborted["ok"]["setAside"]["folder"], folders[0]) << aborted.dump();
  EXPECT_EQ(aborted["ok"]["setAside"]["files"], Json::array({"f2.txt"})) << aborted.dump();
  const auto kept = work_tree_files(folders[0]);
  ASSERT_EQ(kept.size(), 1u) << describe(kept);
  EXPECT_EQ(kept.at("f2.txt"), before.at("f2.txt"));
  // The work tree is the branch's again, with the user's own file.
  EXPECT_EQ(read_file(repo + "/f2.txt"), kStep3);
  EXPECT_EQ(work_tree_files(repo).at("mine.txt"), before.at("mine.txt"));
  EXPECT_EQ(git_out(repo, {"status", "--porcelain", "--untracked-files=all"}), "?? mine.txt\n");
  EXPECT_TRUE(records_here().empty());
}

// An isolated rebase waits on its first step's conflicts in its temporary worktree, where the
// conflict editor works and the user writes too; then the abort is pressed. The worktree goes,
// and the branch is back, but what the user wrote there is kept, byte for byte and mode for
// mode, in the folder the answer names: a file of their own, whatever it holds (a later step's
// exact content included), a folder of theirs, a resolution, staged or not. Nothing Git wrote
// is set aside with it (the conflicted file as Git left it, the base's files), unless Git can
// no longer tell what it wrote there: then everything is kept. An abort killed after it moved
// files is pressed again: the answer names those too, in the same folder, or, when the user
// wrote there again a file it had moved, in a folder of its own beside it, nothing replaced.
TEST_F(RebaseAbortTest, WhatTheUserWroteInAnIsolatedRebasesWorktreeIsKeptWhereTheAnswerSays) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  constexpr const char* kResolved = "one\ntwo\nRESOLVED\n";
  struct Written {
    std::string path;
    std::string bytes;
    unsigned mode;
  };
  // What happened before the abort was pressed, after the user wrote their files.
  enum class Before { Nothing, StagedResolution, AbortedInATerminal, AbortKilledAfterMoving, GitForgotTheWorktree };
  struct Row {
    const char* what;
    std::vector<Written> files;  // written into the worktree while the rebase waits
    Before before;
    std::vector<Written> moved;  // by the killed abort (AbortKilledAfterMoving)
  };
  const Row rows[] = {
      {"nothing of the user's", {}, Before::Nothing, {}},
      {"a later step's exact content", {{"f2.txt", kStep2, 0644}}, Before::Nothing, {}},
      {"notes at a later step's path and a file no step touches",
       {{"f4.txt", kNotes, 0644}, {"mine.txt", kNotes, 0600}},
       Before::Nothing,
       {}},
      {"an executable script in a folder of the user's",
       {{"tools/run.sh", "#!/bin/sh\necho hola\n", 0755}},
       Before::Nothing,
       {}},
      {"the conflict resolved and staged, beside a later step's exact content",
       {{"a.txt", kResolved, 0644}, {"f4.txt", kStep3Notes, 0644}},
       Before::StagedResolution,
       {}},
      {"the conflict resolved, not staged", {{"a.txt", kResolved, 0644}}, Before::Nothing, {}},
      {"notes of the user's, the rebase aborted in a terminal in the worktree",
       {{"mine.txt", kNotes, 0644}},
       Before::AbortedInATerminal,
       {}},
      {"notes of the user's, an abort killed after it moved others",
       {{"mine.txt", kNotes, 0644}},
       Before::AbortKilledAfterMoving,
       {{"notes/earlier.txt", kNotes, 0640}}},
      {"notes of the user's written again, an abort killed after it moved the first ones",
       {{"mine.txt", kStep3Notes, 0644}},
       Before::AbortKilledAfterMoving,
       {{"mine.txt", kNotes, 0640}}},
      {"notes of the user's, the worktree forgotten by Git",
       {{"mine.txt", kNotes, 0644}},
       Before::GitForgotTheWorktree,
       {}},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    make_repository("isolated-" + std::to_string(++n), true);
    // "feature" is not checked out: its rebase runs in a temporary worktree.
    git_out(repo, {"checkout", "-q", "main"});
    const std::string feature = tip("feature");
    const auto workspace = work_tree_files(repo);
    const Json stopped = answer("rebase_branches", rebase_args("feature", "main"));
    ASSERT_TRUE(stopped.contains("ok")) << stopped.dump();
    ASSERT_EQ(stopped["ok"]["status"], "conflicted") << stopped.dump();
    ASSERT_EQ(stopped["ok"]["operation"]["isolated"], true) << stopped.dump();
    const std::string worktree = stopped["ok"]["operation"]["temporaryWorktreePath"];
    std::map<std::string, UserFile> expected;
    // What the killed abort moved, where it stays when the user wrote one of those files again.
    std::string earlier_folder;
    std::map<std::string, UserFile> earlier_expected;
    for (const Written& file : row.files) {
      const std::string path = worktree + "/" + file.path;
      fs::create_directories(fs::path(path).parent_path());
      write_file(path, file.bytes);
      ASSERT_EQ(::chmod(path.c_str(), file.mode), 0);
      expected[file.path] = UserFile{file.bytes, file.mode};
    }
    if (row.before == Before::StagedResolution) git_out(worktree, {"add", "a.txt"});
    if (row.before == Before::AbortedInATerminal) git_out(worktree, {"rebase", "--abort"});
    if (row.before == Before::AbortKilledAfterMoving) {
      // Where that abort moved them, and its mark in Git's rebase folder.
      const std::string folder = set_aside_root() + "/" + stopped["ok"]["operation"]["operationId"].get<std::string>();
      const bool written_again = std::any_of(row.moved.begin(), row.moved.end(),
                                             [&](const Written& moved) { return expected.contains(moved.path); });
      if (written_again) earlier_folder = folder;
      for (const Written& file : row.moved) {
        fs::create_directories(fs::path(folder + "/" + file.path).parent_path());
        write_file(folder + "/" + file.path, file.bytes);
        ASSERT_EQ(::chmod((folder + "/" + file.path).c_str(), file.mode), 0);
        (written_again ? earlier_expected : expected)[file.path] = UserFile{file.bytes, file.mode};
      }
      write_file(rebase_state_file(worktree, "tarnwick-abort-begun"), "");
    }
    if (row.before == Before::GitForgotTheWorktree) {
      // Everything there is kept: Git can no longer tell what it wrote.
      expected = work_tree_files(worktree);
      fs::remove_all(trimmed(git_out(worktree, {"rev-parse", "--absolute-git-dir"})));
    }

    const Json aborted = answer("abort_rebase", repo_args());
    ASSERT_TRUE(aborted.contains("ok")) << aborted.dump();
    EXPECT_EQ(aborted["ok"]["status"], "aborted") << aborted.dump();
    EXPECT_EQ(tip("feature"), feature);
    EXPECT_FALSE(fs::exists(worktree));
    EXPECT_EQ(git_out(repo, {"worktree", "list", "--porcelain"}).find("rebase-worktrees"), std::string::npos);
    EXPECT_TRUE(records_here().empty());
    EXPECT_EQ(trimmed(git_out(repo, {"symbolic-ref", "HEAD"})), "refs/heads/main");
    EXPECT_EQ(work_tree_files(repo), workspace);
    const std::string output = aborted["ok"]["output"].get<std::string>();
    if (expected.empty()) {
      EXPECT_EQ(output, "");
      EXPECT_FALSE(fs::exists(set_aside_root()));
      continue;
    }
    // The answer names the folder and what is in it (a folder of the user's whole); everything
    // is there as the user left it, and nothing else.
    ASSERT_TRUE(fs::exists(set_aside_root())) << output;
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(set_aside_root()))
      if (entry.path().string() != earlier_folder) folders.push_back(entry.path().string());
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_NE(output.find("«" + folders[0] + "»"), std::string::npos) << output;
    if (!earlier_folder.empty()) {
      EXPECT_NE(output.find("«" + earlier_folder + "»"), std::string::npos) << output;
      const auto kept_before = work_tree_files(earlier_folder);
      EXPECT_EQ(kept_before, earlier_expected)
          << "kept: " << describe(kept_before) << "\nexpected: " << describe(earlier_expected);
    }
    for (const auto& [path, file] : expected) {
      const std::size_t slash = path.find('/');
      const std::string named = slash == std::string::npos ? path : path.substr(0, slash + 1);
      EXPECT_NE(output.find(named), std::string::npos) << named << ": " << output;
    }
    const auto kept = work_tree_files(folders[0]);
    EXPECT_EQ(kept, expected) << "kept: " << describe(kept) << "\nexpected: " << describe(expected);
  }
}

}  // namespace
}  // namespace tw::rebasetest
