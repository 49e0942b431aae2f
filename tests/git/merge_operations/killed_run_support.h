// Killing the application in the middle of an isolated merge or rebase: the test command
// runner started in a process group of its own, and a Git hook that holds Git at a chosen
// moment, tells which Git process runs it and waits for the test to let it go.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include "../../support/eventually.h"
#include "../git_test_support.h"
#include "../held_git.h"

namespace tw::mergetest {

// Runs one command through the test command runner in a process group of its own.
using gittest::start_invoke_group;

// Leaves `file` behind in the hidden worktree at `folder`: an editor's backup beside the
// resolved file, or, written "git:NAME", a file of that name in the worktree's Git folder.
inline void leave_leftover(const std::string& folder, const std::string& file) {
  if (file.rfind("git:", 0) == 0)
    gittest::write_file(
        gittest::trimmed(gittest::git_out(folder, {"rev-parse", "--absolute-git-dir"})) + "/" + file.substr(4), "");
  else
    gittest::write_file(folder + "/" + file, "<<<<<<< an editor's backup\n");
}

// A hook of `hooks_dir` (the repository's core.hooksPath) that, the first time it runs after
// arm(), writes its Git process's pid, marks that it started and waits until let_go().
class HeldHook {
 public:
  HeldHook(const std::string& hooks_dir, const std::string& name, const std::string& marks)
      : marks_(marks), armed_(marks + "/armed"), started_(marks + "/started"), release_(marks + "/release") {
    gittest::fs::create_directories(hooks_dir);
    gittest::fs::create_directories(marks);
    const std::string hook = hooks_dir + "/" + name;
    gittest::write_file(hook, "#!/bin/sh\n[ -e '" + armed_ + "' ] || exit 0\nrm -f '" + armed_ + "'\necho $PPID > '" +
                                  marks + "/git.pid'\ntouch '" + started_ + "'\ni=0\nwhile [ ! -e '" + release_ +
                                  "' ] && [ $i -lt 2400 ]; do sleep 0.05; i=$((i+1)); done\n");
    ::chmod(hook.c_str(), 0755);
  }

  void arm() const { gittest::write_file(armed_, ""); }
  bool wait_started() const {
    return testsupport::eventually([&] { return gittest::fs::exists(started_); }, std::chrono::minutes(2));
  }
  pid_t git_pid() const {
    return static_cast<pid_t>(std::stol(gittest::trimmed(gittest::read_file(marks_ + "/git.pid"))));
  }
  void let_go() const { gittest::write_file(release_, ""); }

 private:
  std::string marks_, armed_, started_, release_;
};

// Kills the runner's process group (the application) and waits for it. Git, which runs in a
// session of its own, goes on unless `with_git`.
inline bool kill_application(pid_t runner, const HeldHook& hook, bool with_git) {
  ::kill(-runner, SIGKILL);
  int status = 0;
  if (::waitpid(runner, &status, 0) != runner || !WIFSIGNALED(status)) return false;
  const pid_t git = hook.git_pid();
  if (with_git) ::kill(git, SIGKILL);
  hook.let_go();
  // Git ends by itself (or was killed): the test goes on once it is gone.
  return testsupport::eventually([&] { return ::kill(git, 0) != 0; }, std::chrono::minutes(2));
}

}  // namespace tw::mergetest
