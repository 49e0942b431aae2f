// A Git that does not answer is stopped at the run's time limit, with its whole process
// group, and the caller gets the Spanish sentence that says so.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "../support/eventually.h"
#include "../support/process_gone.h"
#include "git/run_settings.h"
#include "git/runner.h"
#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;

// Puts a fake `git` first on PATH for the test's duration.
class FakeGitOnPath {
 public:
  FakeGitOnPath(const TempDir& dir, const std::string& script) {
    const std::string program = dir / "git";
    write_file(program, script);
    ::chmod(program.c_str(), 0755);
    const char* saved = std::getenv("PATH");
    saved_ = saved ? saved : "";
    ::setenv("PATH", std::string(dir.path()).c_str(), 1);
  }
  ~FakeGitOnPath() { ::setenv("PATH", saved_.c_str(), 1); }

 private:
  std::string saved_;
};

TEST(GitTimeLimit, AGitThatDoesNotAnswerIsStoppedWithItsHelpers) {
  // A reader runs in a process group of its own, anything else in a session of its own:
  // either way the whole group goes.
  for (const char* subcommand : {"status", "fetch"}) {
    TempDir dir;
    const std::string pid_file = dir / "helper.pid";
    // The fake starts a helper of its own, then waits far beyond the limit.
    FakeGitOnPath fake(dir, "#!/bin/sh\n/bin/sleep 300 &\necho $! > '" + pid_file + "'\n/bin/sleep 300\n");
    const auto started = std::chrono::steady_clock::now();
    auto run = run_git(system_git(), GitCall{dir.path(), {subcommand}, {}, std::nullopt, std::chrono::seconds(1)});
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(run);
    EXPECT_EQ(run.error(), "Git no respondió en 1 segundos y se detuvo.");
    EXPECT_EQ(run.err().kind, ErrKind::Timeout);
    EXPECT_LT(took, std::chrono::seconds(120));

    const int helper = std::stoi(trimmed(read_file(pid_file)));
    const bool gone = testsupport::eventually([&] { return testsupport::process_gone(helper); });
    if (!gone) ::kill(helper, SIGKILL);
    EXPECT_TRUE(gone) << subcommand << ": the fake's helper outlived the limit";
  }
}

TEST(GitRunSessions, OnlyPureReadersShareTheApplicationsSession) {
  TempDir dir;
  FakeGitOnPath fake(dir,
                     "#!/bin/sh\nread -r pid comm state ppid pgrp session rest < /proc/$$/stat\n"
                     "[ \"$session\" = \"$$\" ] && echo own || echo shared\n");
  const struct {
    GitArgs args;
    bool reader;
  } cases[] = {
      {{"status", "--porcelain=v2"}, true},
      {{"log", "-z"}, true},
      {{"rev-parse", "--verify", "HEAD"}, true},
      {{"remote", "-v"}, true},
      {{"remote"}, true},
      {{"worktree", "list", "--porcelain"}, true},
      {{"stash", "list"}, true},
      {{"config", "--get", "user.name"}, true},
      // Transfers may ask for credentials or a host key; hooks and editors may wait on a
      // terminal; ref updates run the reference-transaction hook.
      {{"fetch", "origin"}, false},
      {{"remote", "update"}, false},
      {{"remote", "show", "origin"}, false},
      {{"commit", "-m", "x"}, false},
      {{"worktree", "add", "x"}, false},
      {{"stash", "push"}, false},
      {{"branch", "-d", "x"}, false},
      {{"config", "user.name", "x"}, false},
      // Settings before the subcommand do not hide it; any other leading option does.
      {{"-c", "core.quotePath=false", "status", "--porcelain=v2"}, true},
      {{"-c", "a=b", "-c", "c=d", "remote"}, true},
      {{"-c", "core.editor=true", "merge", "--continue"}, false},
      {{"-c", "a=b", "remote", "update"}, false},
      {{"--paginate", "status"}, false},
      {{"-c"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_local_read(c.args), c.reader) << (c.args.empty() ? "" : c.args[0]);
    if (c.args.empty()) continue;
    auto run = run_git(system_git(), GitCall{dir.path(), c.args});
    ASSERT_TRUE(run) << run.error();
    EXPECT_EQ(trimmed(run.value()), c.reader ? "shared" : "own") << c.args[0];
  }
}

TEST(GitTimeLimit, MessageNamesTheLimitInWholeSeconds) {
  EXPECT_EQ(time_limit_message(kLocalGitTimeLimit), "Git no respondió en 600 segundos y se detuvo.");
  EXPECT_EQ(time_limit_message(std::chrono::milliseconds(1500)), "Git no respondió en 2 segundos y se detuvo.");
}

TEST(GitTimeLimit, ARunWithinItsLimitIsUntouched) {
  TempDir dir;
  FakeGitOnPath fake(dir, "#!/bin/sh\necho answered\n");
  auto run = run_git(system_git(), GitCall{dir.path(), {"status"}, {}, std::nullopt, std::chrono::seconds(60)});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run.value(), "answered\n");
}

}  // namespace
}  // namespace tw::git
