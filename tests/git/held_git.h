// A Git run held in its checkout, and a killed test command runner: a smudge filter that, once
// armed, says where it runs and waits until it is killed; the runner started in a process
// group of its own, then killed together with Git and the filter, as a crash leaves them.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "../support/eventually.h"
#include "git_test_support.h"
#include "platform/adopted_orphans.h"

extern char** environ;

namespace tw::gittest {

class HeldFilter {
 public:
  explicit HeldFilter(std::string marks) : marks_(std::move(marks)) {
    fs::create_directories(marks_);
    write_file(program(), "#!/bin/sh\nif [ -e '" + marks_ + "/armed' ]; then\n  rm -f '" + marks_ +
                              "/armed'\n  echo $$ > '" + marks_ + "/filter.pid'\n  touch '" + marks_ +
                              "/started'\n  while :; do sleep 1; done\nfi\nexec cat\n");
    ::chmod(program().c_str(), 0755);
  }

  // The configuration lines of the filter "hold"; files with the attribute "filter=hold" go
  // through it.
  std::string config() const { return "[filter \"hold\"]\n\tsmudge = " + program() + "\n"; }
  std::string program() const { return marks_ + "/hold.sh"; }
  // The next file checked out through the filter holds its run.
  void arm() const { write_file(marks_ + "/armed", ""); }

  // Waits until the filter holds, then kills the runner's process group and Git's, wherever
  // they stand, and reaps the runner.
  ::testing::AssertionResult kill_when_held(pid_t runner) const {
    if (!testsupport::eventually([&] { return fs::exists(marks_ + "/started"); }, std::chrono::minutes(2)))
      return ::testing::AssertionFailure() << "the filter never started";
    const pid_t filter = static_cast<pid_t>(std::stol(read_file(marks_ + "/filter.pid")));
    const pid_t git_group = ::getpgid(filter);
    ::kill(-runner, SIGKILL);
    if (git_group > 0) ::kill(-git_group, SIGKILL);
    int status = 0;
    if (::waitpid(runner, &status, 0) != runner || !WIFSIGNALED(status))
      return ::testing::AssertionFailure() << "the runner was not killed";
    return ::testing::AssertionSuccess();
  }

 private:
  std::string marks_;
};

// Runs one command through the test command runner in a process group of its own, with this
// process's environment. Noted as a child of this process's own (adopted_orphans.h), its status
// is left to the test's wait even in a process that has started a terminal session; it stays
// noted, which only keeps a later process of its id from being reaped here.
inline pid_t start_invoke_group(const std::string& name, const std::string& args_json) {
  const std::string program = std::string(TARNWICK_BINARY_DIR) + "/tarnwick-invoke";
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<std::string> words = {program, name, args_json};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  platform::OwnChildStart start;
  const int failed = ::posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) return -1;
  start.started(pid);
  return pid;
}

}  // namespace tw::gittest
