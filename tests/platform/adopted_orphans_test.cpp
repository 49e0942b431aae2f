// This process as a child subreaper: what its children leave when they end is adopted and reaped
// once it ends, and no child of its own loses its exit status to that reaping, whether it was
// started through the process layer (in a group of its own) or as a library starts one (in
// this process's group).
#include "platform/adopted_orphans.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../support/eventually.h"
#include "../support/temp_folder.h"
#include "platform/process.h"
#include "platform/process_table.h"

extern char** environ;

namespace tw::platform {
namespace {

ChildOutcome sh(const std::string& script, std::vector<std::string> words = {}) {
  ChildSpec spec;
  spec.program = "/bin/sh";
  spec.args = {"-c", script, "sh"};
  spec.args.insert(spec.args.end(), words.begin(), words.end());
  spec.cwd = "/";
  return run_child(spec);
}

// Starts `script` in this process's own group, as a library starts its children, or with
// `own_group` in a group of its own, noted as this process's.
pid_t start_sh(const std::string& script, bool own_group) {
  std::string program = "/bin/sh", flag = "-c", text = script;
  char* argv[] = {program.data(), flag.data(), text.data(), nullptr};
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (own_group) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  pid_t pid = -1;
  OwnChildStart start;
  if (::posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, environ) != 0) pid = -1;
  if (own_group) start.started(pid);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

bool ended(pid_t pid) {
  const auto process = read_process(pid);
  return process && process->ended();
}

TEST(AdoptedOrphans, WhatAChildLeavesIsAdoptedAndReapedOnceItEnds) {
  ASSERT_TRUE(adopt_orphans());
  testsupport::TempFolder folder("tarnwick-orphans");
  const std::string fifo = folder / "release";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The shell ends at once; its background job waits for the release, its parent gone.
  auto started = sh("read line < \"$1\" & echo $!", {fifo});
  ASSERT_EQ(started.failure, ChildFailure::None) << started.failure_text;
  ASSERT_EQ(started.exit_code, 0);
  const pid_t orphan = static_cast<pid_t>(std::stol(started.out));
  ASSERT_TRUE(testsupport::eventually([&] {
    const auto process = read_process(orphan);
    return process && process->parent == ::getpid();
  }));
  const int release = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(release, 0);
  ::close(release);
  // Not even a zombie is left.
  EXPECT_TRUE(testsupport::eventually([&] { return !read_process(orphan); }));
}

TEST(AdoptedOrphans, NoChildOfThisProcessIsReapedInItsPlace) {
  ASSERT_TRUE(adopt_orphans());
  struct Case {
    const char* name;
    bool own_group;
    int status;
  };
  const Case cases[] = {{"in this process's group", false, 3}, {"in a group of its own, noted", true, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const pid_t child = start_sh("exit " + std::to_string(c.status), c.own_group);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(testsupport::eventually([&] { return ended(child); }));
    EXPECT_EQ(reap_adopted_orphans(), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    own_child_waited(child);
  }
}

// Runs of the process layer, each in a group of its own and ended at once, beside reaping that
// never stops: every run gets its own status.
TEST(AdoptedOrphans, RunsOfTheProcessLayerKeepTheirStatusWhileOrphansAreReaped) {
  ASSERT_TRUE(adopt_orphans());
  std::atomic<bool> running{true};
  std::thread reaper([&] {
    while (running.load()) reap_adopted_orphans();
  });
  std::atomic<int> wrong{0};
  std::vector<std::thread> runners;
  for (int i = 0; i < 4; ++i)
    runners.emplace_back([&] {
      for (int run = 0; run < 50; ++run) {
        auto outcome = sh("exit 7");
        if (outcome.failure != ChildFailure::None || outcome.exit_code != 7) ++wrong;
      }
    });
  for (auto& runner : runners) runner.join();
  running.store(false);
  reaper.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace tw::platform
