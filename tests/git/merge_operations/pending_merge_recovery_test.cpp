// A process killed in the middle of an isolated merge: its operation file is whole, and a
// new process finds the pending merge and continues or aborts it.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "../../support/eventually.h"
#include "git/merge_operations/merge_store.h"
#include "killed_run_support.h"
#include "merge_test_support.h"

namespace tw::mergetest {
namespace {

class KilledMergeTest : public MergeTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(KilledMergeTest, ANewProcessFindsTheMergeAndEndsIt) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const std::string ending = GetParam();
  const std::string topic = commit_on("topic", {{"t.txt", "t\n"}}, "topic");
  const std::string release_before = commit_on("release", {{"r.txt", "r\n"}}, "release");
  // A hook that stops the merge in its temporary worktree after Git has written its merge
  // state, the first time only, and tells where it stands.
  const std::string marks = dir / "marks";
  fs::create_directories(marks);
  write_file(marks + "/armed", "");
  const std::string hook = repo + "/.git/hooks/prepare-commit-msg";
  write_file(hook, "#!/bin/sh\nif [ -e '" + marks + "/armed' ]; then\n  rm -f '" + marks + "/armed'\n  echo $$ > '" +
                       marks + "/hook.pid'\n  touch '" + marks + "/started'\n  while :; do sleep 1; done\nfi\n");
  ::chmod(hook.c_str(), 0755);

  const pid_t killed = start_invoke_group("merge_branches", args("topic", "release").dump());
  ASSERT_GT(killed, 0);
  ASSERT_TRUE(testsupport::eventually([&] { return fs::exists(marks + "/started"); }, std::chrono::minutes(2)));
  // The runner and, wherever they stand, Git and its hook are killed at once.
  const pid_t hook_pid = static_cast<pid_t>(std::stol(trimmed(read_file(marks + "/hook.pid"))));
  const pid_t hook_group = ::getpgid(hook_pid);
  ::kill(-killed, SIGKILL);
  if (hook_group > 0) ::kill(-hook_group, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(WIFSIGNALED(status));

  // The operation file is whole and holds the merge as it stood.
  auto records = git::merges::load_merge_operations(data_dir);
  ASSERT_TRUE(records) << records.error();
  ASSERT_EQ(records.value().size(), 1u);
  EXPECT_EQ(records.value()[0].status, "merging");
  const std::string folder = records.value()[0].temporary_worktree_path.value_or("");
  for (const auto& entry : fs::directory_iterator(data_dir))
    EXPECT_TRUE(entry.is_directory() || entry.path().filename() == "merge-operations.json" ||
                entry.path().filename() == "merge-operations.json.lock")
        << entry.path();

  const Json repo_arg = {{"repoPath", repo}};
  const Json found = Json::parse(invoke("get_pending_merge", repo_arg.dump()));
  ASSERT_TRUE(found.contains("ok")) << found.dump();
  EXPECT_EQ(found["ok"]["status"], "ready-to-continue");
  EXPECT_EQ(found["ok"]["temporaryWorktreePath"], folder);

  const Json ended = Json::parse(invoke(ending == "continue" ? "continue_merge" : "abort_merge", repo_arg.dump()));
  ASSERT_TRUE(ended.contains("ok")) << ended.dump();
  EXPECT_EQ(ended["ok"]["status"], ending == "continue" ? "completed" : "aborted");
  if (ending == "continue") {
    EXPECT_EQ(trimmed(git_out(repo, {"log", "-1", "--format=%P", "refs/heads/release"})), release_before + " " + topic);
    EXPECT_EQ(git_out(repo, {"show", "refs/heads/release:t.txt"}), "t\n");
  } else {
    EXPECT_EQ(tip("release"), release_before);
  }
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(invoke("get_pending_merge", repo_arg.dump()), R"({"ok":null})");
  auto left = git::merges::load_merge_operations(data_dir);
  ASSERT_TRUE(left) << left.error();
  EXPECT_TRUE(left.value().empty());
}

INSTANTIATE_TEST_SUITE_P(Endings, KilledMergeTest, ::testing::Values("continue", "abort"));

}  // namespace
}  // namespace tw::mergetest
