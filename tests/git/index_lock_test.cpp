// Index writes and index.lock: one writer per repository inside the application, reads
// that never take the lock, and a short, bounded wait for another program's lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "../support/eventually.h"
#include "git/file_diff.h"
#include "git/index_writes.h"
#include "git/lock_retry.h"
#include "git/runner.h"
#include "git/status.h"
#include "git/working_tree/staging.h"
#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;
using namespace std::chrono_literals;

using testsupport::eventually;

// A flag that threads set and others wait for, with a generous bound.
class Signal {
 public:
  void set() {
    std::lock_guard guard(mutex_);
    set_ = true;
    changed_.notify_all();
  }
  bool wait(std::chrono::seconds bound = 60s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return set_; });
  }
  bool is_set() {
    std::lock_guard guard(mutex_);
    return set_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

TEST(IndexWriteTurn, EverySpellingOfOneRepositoryWaitsForTheHolder) {
  TempDir dir;
  std::string repo = dir / "repo";
  init_repo(repo);
  fs::create_directories(repo + "/sub/deeper");
  fs::create_directory_symlink(repo, dir / "link");
  const std::vector<std::string> spellings = {repo,
                                              repo + "/",
                                              repo + "/.",
                                              repo + "//",
                                              repo + "/sub/..",
                                              repo + "/sub",
                                              repo + "/sub/deeper/",
                                              dir / "link",
                                              dir / "link/sub/.."};
  std::vector<std::unique_ptr<Signal>> acquired;
  std::vector<std::thread> waiters;
  {
    IndexWriteTurn held(repo);
    for (const std::string& spelling : spellings) {
      acquired.push_back(std::make_unique<Signal>());
      Signal* mine = acquired.back().get();
      waiters.emplace_back([spelling, mine] {
        IndexWriteTurn turn(spelling);
        mine->set();
      });
    }
    // Real work while the turn is held; none of the waiters may get in meanwhile.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(run_git(system_git(), repo, {"status", "--porcelain"}));
    for (std::size_t i = 0; i < spellings.size(); ++i)
      EXPECT_FALSE(acquired[i]->is_set()) << spellings[i] << " got the turn while it was held";
  }
  for (std::size_t i = 0; i < spellings.size(); ++i) EXPECT_TRUE(acquired[i]->wait()) << spellings[i];
  for (auto& waiter : waiters) waiter.join();
}

TEST(IndexWriteTurn, TurnsOfOneRepositoryNeverOverlap) {
  TempDir dir;
  init_repo(dir.path());
  fs::create_directories(dir / "sub");
  std::atomic<int> inside{0}, most{0};
  std::vector<std::thread> writers;
  for (int i = 0; i < 8; ++i)
    writers.emplace_back([&, i] {
      for (int round = 0; round < 3; ++round) {
        IndexWriteTurn turn(i % 2 ? dir.path() + "/" : dir / "sub");
        int now = ++inside;
        for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        (void)run_git(system_git(), dir.path(), {"rev-parse", "--git-dir"});
        --inside;
      }
    });
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(most.load(), 1);
}

// Each holds its own repository's turn until it has seen the other hold its own: turns
// of two repositories, also one nested inside the other, never wait for each other.
TEST(IndexWriteTurn, TwoRepositoriesHoldTheirTurnsTogether) {
  TempDir dir, elsewhere;
  std::string outer = dir.path(), inner = dir / "inner";
  init_repo(outer);
  init_repo(inner);
  init_repo(elsewhere.path());
  for (const auto& [first, second] : {std::pair{outer, elsewhere.path()}, std::pair{outer, inner}}) {
    Signal first_held, second_held;
    bool first_saw = false, second_saw = false;
    std::thread a([&, first = first] {
      IndexWriteTurn turn(first);
      first_held.set();
      first_saw = second_held.wait();
    });
    std::thread b([&, second = second] {
      IndexWriteTurn turn(second);
      second_held.set();
      second_saw = first_held.wait();
    });
    a.join();
    b.join();
    EXPECT_TRUE(first_saw && second_saw) << first << " and " << second << " waited for each other";
  }
}

// Reads leave the index alone: Git would otherwise take index.lock to store refreshed file
// times, and a stage or commit running at that moment would fail.
TEST(OptionalLocks, ReadsDoNotRewriteTheIndex) {
  TempDir dir;
  init_repo(dir.path());
  commit_files(dir.path(), {{"a.txt", "a\n"}, {"b.txt", "b\n"}}, "first");
  std::string index = dir / ".git/index";
  struct Case {
    const char* name;
    std::function<bool()> read;
  };
  const Case cases[] = {
      {"status", [&] { return read_repository_status(dir.path(), system_git()).ok(); }},
      {"file diff", [&] { return read_file_diff(dir.path(), "a.txt", std::nullopt, system_git()).ok(); }},
  };
  for (const Case& c : cases) {
    // Same bytes, new time: Git sees a file whose stored times are out of date.
    for (const char* name : {"a.txt", "b.txt"}) {
      auto path = fs::path(dir / name);
      fs::last_write_time(path, fs::last_write_time(path) + 1h);
    }
    std::string before = read_file(index);
    ASSERT_TRUE(c.read()) << c.name;
    EXPECT_EQ(read_file(index), before) << c.name << " rewrote the index";
  }
  // The same status run without the setting does rewrite it, so the check above can fail.
  std::string before = read_file(index);
  git_out(dir.path(), {"status", "--porcelain"});
  EXPECT_NE(read_file(index), before);
}

// A "git" first on PATH that runs the real one and then appends its exit code to a log,
// so a test can tell how many attempts were made and act after the first one ended.
class CountingGit {
 public:
  explicit CountingGit(const std::string& folder) : log_(folder + "/attempts") {
    std::string real = platform::find_git_executable();
    write_file(folder + "/bin/git",
               "#!/bin/sh\n'" + real + "' \"$@\"\ncode=$?\necho $code >> '" + log_ + "'\nexit $code\n");
    fs::permissions(folder + "/bin/git", fs::perms::owner_all);
    const char* path = ::getenv("PATH");
    saved_path_ = path ? path : "";
    ::setenv("PATH", (folder + "/bin:" + saved_path_).c_str(), 1);
  }
  ~CountingGit() { ::setenv("PATH", saved_path_.c_str(), 1); }
  std::vector<std::string> attempts() const {
    std::vector<std::string> codes;
    std::string text = read_file(log_);
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      codes.push_back(text.substr(start, end - start));
    return codes;
  }

 private:
  std::string log_;
  std::string saved_path_;
};

TEST(ForeignIndexLock, SafeWritesWaitBrieflyForItOthersReportAtOnce) {
  struct Case {
    const char* name;
    GitArgs args;
    bool with_patch;
    bool lock_goes_away;
    bool expect_ok;
    std::size_t expect_attempts;  // 0: more than one, at most the bound
    bool expect_gits_message;     // a refused stash says nothing at all
  };
  const std::size_t all_attempts = 1 + index_lock_pauses().size();
  const Case cases[] = {
      {"add, lock released", {"add", "--", "a.txt"}, false, true, true, 0, false},
      {"apply to the index, lock released", {"apply", "--cached", "-"}, true, true, true, 0, false},
      {"add, lock kept", {"add", "--", "a.txt"}, false, false, false, all_attempts, true},
      {"apply to the index, lock kept", {"apply", "--cached", "-"}, true, false, false, all_attempts, true},
      {"stash, lock kept", {"stash", "push"}, false, false, false, 1, false},
  };
  const std::string patch = "diff --git a/a.txt b/a.txt\n--- a/a.txt\n+++ b/a.txt\n@@ -1 +1 @@\n-a\n+changed\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string repo = dir / "repo";
    init_repo(repo);
    commit_files(repo, {{"a.txt", "a\n"}}, "first");
    write_file(repo + "/a.txt", "changed\n");
    std::string lock = repo + "/.git/index.lock";
    write_file(lock, "");
    // Held open, as the program that took it holds it; a lock nobody holds is not waited for.
    int holder = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    CountingGit counting(dir.path());

    std::thread remover;
    if (c.lock_goes_away)
      remover = std::thread([&] {
        EXPECT_TRUE(eventually([&] { return !counting.attempts().empty(); }));
        fs::remove(lock);
        ::close(std::exchange(holder, -1));
      });
    auto began = std::chrono::steady_clock::now();
    auto run = run_git(system_git(),
                       GitCall{repo, c.args, {}, c.with_patch ? std::optional<std::string_view>(patch) : std::nullopt});
    auto took = std::chrono::steady_clock::now() - began;
    if (remover.joinable()) remover.join();
    if (holder >= 0) ::close(holder);

    auto attempts = counting.attempts();
    ASSERT_FALSE(attempts.empty());
    EXPECT_NE(attempts.front(), "0") << "the first attempt should meet the lock";
    EXPECT_EQ(run.ok(), c.expect_ok) << (run ? run.value() : run.error());
    if (c.expect_ok) {
      EXPECT_GT(attempts.size(), 1u);
      EXPECT_LE(attempts.size(), all_attempts);
      EXPECT_EQ(git_out(repo, {"show", ":a.txt"}), "changed\n");
    } else {
      EXPECT_EQ(attempts.size(), c.expect_attempts);
      EXPECT_EQ(run.error_kind(), ErrKind::Locked);
      if (c.expect_gits_message) {
        EXPECT_NE(run.err().git_stderr.find("Unable to create '" + repo + "/.git/index.lock': File exists."),
                  std::string::npos)
            << run.err().git_stderr;
      }
      EXPECT_EQ(git_out(repo, {"show", ":a.txt"}), "a\n");
      EXPECT_EQ(read_file(repo + "/a.txt"), "changed\n");
      EXPECT_LT(took, 60s);
    }
  }
}

// The stash and other multi-step commands are never repeated; the pauses stay short.
TEST(ForeignIndexLock, RetryIsLimitedToSingleLockCommandsAndABoundedTime) {
  const std::pair<GitArgs, bool> cases[] = {
      {{"add", "-A"}, true},
      {{"-c", "core.quotePath=false", "restore", "--staged", "--", "x"}, true},
      {{"-C", "sub", "apply", "--cached"}, true},
      {{"commit", "-m", "x"}, true},
      {{"stash", "push"}, false},
      {{"merge", "side"}, false},
      {{"rebase", "--continue"}, false},
      {{"cherry-pick", "--continue"}, false},
      {{"-c", "add=1", "pull"}, false},
      {{}, false},
  };
  for (const auto& [args, safe] : cases) {
    std::string line;
    for (const auto& arg : args) line += arg + " ";
    EXPECT_EQ(index_lock_retry_is_safe(args), safe) << line;
  }
  std::chrono::milliseconds total{0};
  for (auto pause : index_lock_pauses()) total += pause;
  EXPECT_LE(total, 3500ms);
  EXPECT_TRUE(is_index_lock_refusal("fatal: Unable to create '/r/.git/index.lock': File exists.\n\nAnother git"));
  EXPECT_FALSE(is_index_lock_refusal("fatal: Unable to create '/r/.git/refs/heads/main.lock': File exists."));
}

// Ten stagings of one repository at once, while the status is read over and over: no run
// fails on index.lock and every file ends up staged.
TEST(ConcurrentIndexWrites, ParallelStagingsAndStatusReadsAllSucceed) {
  TempDir dir;
  std::string repo = dir.path();
  init_repo(repo);
  for (int i = 0; i < 3000; ++i)
    write_file(repo + "/files/" + std::to_string(i / 100) + "/f" + std::to_string(i) + ".txt",
               std::to_string(i) + "\n");
  git_out(repo, {"add", "-A"});
  git_out(repo, {"commit", "-q", "-m", "many"});

  for (bool unstage : {false, true}) {
    SCOPED_TRACE(unstage ? "unstage" : "stage");
    std::vector<std::string> paths;
    for (int i = 0; i < 10; ++i) {
      paths.push_back("files/" + std::to_string(i) + "/f" + std::to_string(i * 100 + 7) + ".txt");
      if (!unstage) write_file(repo + "/" + paths.back(), "edited " + std::to_string(i) + "\n");
    }
    std::atomic<int> writers_left{10};
    std::atomic<int> reads{0};
    std::vector<std::string> read_failures, write_failures(10);
    std::thread reader([&] {
      while (writers_left > 0 || reads < 3) {
        auto status = read_repository_status(repo, system_git());
        if (!status) read_failures.push_back(status.error());
        ++reads;
      }
    });
    std::vector<std::thread> writers;
    for (int i = 0; i < 10; ++i)
      writers.emplace_back([&, i] {
        FileTarget target{repo, paths[i], std::nullopt};
        Status done = unstage ? unstage_file(target.repo_path, target, system_git())
                              : stage_file(target.repo_path, target, system_git());
        if (!done) write_failures[i] = done.error();
        --writers_left;
      });
    for (auto& writer : writers) writer.join();
    reader.join();
    EXPECT_TRUE(read_failures.empty()) << read_failures.front();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(write_failures[i], "") << paths[i];
    std::string staged = git_out(repo, {"diff", "--cached", "--name-only"});
    std::string expected;
    if (!unstage) {
      std::vector<std::string> sorted = paths;
      std::sort(sorted.begin(), sorted.end());
      for (const auto& path : sorted) expected += path + "\n";
    }
    EXPECT_EQ(staged, expected);
  }
}

}  // namespace
}  // namespace tw::git
