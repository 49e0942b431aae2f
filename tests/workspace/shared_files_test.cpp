// Our files shared by processes: two processes that change one list at the same time each
// keep their change, and a lock left by a process that died never blocks the next.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../support/piped_child.h"
#include "git/merge_operations/merge_store.h"
#include "git/operation_files.h"
#include "platform/file_lock.h"
#include "workspace/saved_repositories.h"
#include "workspace_test_support.h"

namespace tw::workspace {
namespace {

using namespace tw::wstest;

// Runs `tarnwick-invoke --lines` on all the lines at once and answers its whole output.
struct LinesRun {
  testsupport::PipedChild child;
  std::string output;
  int status = -1;
};

LinesRun start_lines(const std::vector<std::string>& lines) {
  LinesRun run;
  run.child = testsupport::spawn_piped({std::string(TARNWICK_BINARY_DIR) + "/tarnwick-invoke", "--lines"});
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  // A few short lines fit in the pipe: the write never waits for the reader.
  EXPECT_EQ(::write(run.child.input, all.data(), all.size()), static_cast<ssize_t>(all.size()));
  ::close(run.child.input);
  return run;
}

void finish_lines(LinesRun& run) {
  char chunk[65536];
  for (ssize_t n; (n = ::read(run.child.output, chunk, sizeof chunk)) > 0;) run.output.append(chunk, n);
  ::close(run.child.output);
  int status = 0;
  ASSERT_EQ(::waitpid(run.child.pid, &status, 0), run.child.pid);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Lines that remember `count` repository folders made under `base`, as only an existing folder
// is remembered.
std::vector<std::string> remember_lines(const std::string& base, const std::string& prefix, int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    const std::string name = prefix + std::to_string(i);
    const std::string folder = base + "/repos/" + name;
    fs::create_directories(folder);
    lines.push_back("remember_repository\t" + Json{{"path", folder}, {"name", name}}.dump());
  }
  return lines;
}

TEST(SharedFiles, TwoProcessesRememberingAtOnceKeepEveryRepository) {
  if (!gittest::have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  for (int round = 0; round < 8; ++round) {
    DataHome home;
    LinesRun first = start_lines(remember_lines(home.root(), "a", 6));
    LinesRun second = start_lines(remember_lines(home.root(), "b", 6));
    ASSERT_TRUE(first.child.pid > 0 && second.child.pid > 0);
    finish_lines(first);
    finish_lines(second);
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(first.output.find("\"error\""), std::string::npos) << first.output;
    EXPECT_EQ(second.output.find("\"error\""), std::string::npos) << second.output;

    auto list = load_saved_repositories(home.file("repositories.json"));
    ASSERT_TRUE(list) << list.error();
    std::set<std::string> kept;
    for (const auto& entry : list.value()) kept.insert(entry.name);
    std::set<std::string> wanted;
    for (const char* prefix : {"a", "b"})
      for (int i = 0; i < 6; ++i) wanted.insert(prefix + std::to_string(i));
    EXPECT_EQ(kept, wanted) << "round " << round;
  }
}

// Threads of one process hold the lock through descriptors of their own, so they exclude each
// other exactly as processes do.
TEST(SharedFiles, StoresOfOperationRecordsAtOnceKeepEveryRecord) {
  TempDir dir;
  const std::string data = dir / "app";
  constexpr int kThreads = 6;
  constexpr int kEach = 5;
  std::vector<std::thread> threads;
  std::vector<std::string> failures(kThreads);
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        git::merges::MergeOperation op;
        op.operation_id = "merge-" + std::to_string(t) + "-" + std::to_string(i);
        op.repository_id = git::repository_id("/r");
        op.repository_path = "/r";
        op.status = "conflicted";
        Status stored = git::merges::store_merge_operation(data, op);
        if (!stored) failures[t] = stored.error();
      }
    });
  for (auto& thread : threads) thread.join();
  for (const auto& failure : failures) EXPECT_EQ(failure, "");
  auto stored = git::merges::load_merge_operations(data);
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(stored.value().size(), static_cast<std::size_t>(kThreads * kEach));
}

TEST(SharedFiles, ALockLeftByAProcessThatDiedBlocksNothing) {
  TempDir dir;
  const std::string file = dir / "repositories.json";
  const std::string lock_file = file + ".lock";
  ASSERT_TRUE(platform::FileLock::acquire(file));  // creates the lock file, then lets it go
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // Only calls that are safe after a fork in a process with threads.
    const int fd = ::open(lock_file.c_str(), O_RDWR | O_CLOEXEC);
    char byte = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    (void)::write(ready[1], &byte, 1);
    ::pause();  // killed while holding the lock
    std::_Exit(0);
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(byte, 'y');

  // While the holder lives, the lock is taken...
  const int probe = ::open(lock_file.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);
  // ...and once it is killed, its lock file is left but free.
  ::kill(holder, SIGKILL);
  ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
  EXPECT_EQ(::flock(probe, LOCK_EX | LOCK_NB), 0);
  ::close(probe);
  EXPECT_TRUE(platform::FileLock::acquire(file));

  // A link in the lock file's place is refused, not followed.
  const std::string linked = dir / "linked.json";
  fs::create_symlink(dir / "elsewhere", linked + ".lock");
  auto refused = platform::FileLock::acquire(linked);
  EXPECT_FALSE(refused);
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
}

}  // namespace
}  // namespace tw::workspace
