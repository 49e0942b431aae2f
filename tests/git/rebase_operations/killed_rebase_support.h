// Killing the application, or Git with it, at a chosen moment of a rebase: a hook that holds
// the Git run calling it for the n-th time after it is armed, names Git's process group (the
// application starts Git in a group of its own) and waits for the test to let it go; and a Git
// run of the test's own whose outputs go to pipes that the test closes while the hook holds
// Git, as the pipes of a killed application close.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/eventually.h"
#include "../git_test_support.h"
#include "../held_git.h"
#include "platform/adopted_orphans.h"

extern char** environ;

namespace tw::rebasetest {

class CountedHook {
 public:
  // `guard`, shell lines run first, ends a run that does not count ("exit 0") before it is
  // counted.
  CountedHook(const std::string& hooks_dir, const std::string& name, const std::string& marks,
              const std::string& guard = "")
      : armed_(marks + "/armed"), started_(marks + "/started"), release_(marks + "/release"), group_(marks + "/group") {
    gittest::fs::create_directories(hooks_dir);
    gittest::fs::create_directories(marks);
    const std::string hook = hooks_dir + "/" + name;
    gittest::write_file(
        hook, "#!/bin/sh\n" + guard + "[ -e '" + armed_ + "' ] || exit 0\nn=$(cat '" + armed_ +
                  "')\nif [ \"$n\" -gt 1 ]; then echo $((n-1)) > '" + armed_ + "'; exit 0; fi\nrm -f '" + armed_ +
                  "'\nread -r pid comm state ppid pgrp rest < /proc/$$/stat\necho $pgrp > '" + group_ + ".new'\nmv '" +
                  group_ + ".new' '" + group_ + "'\ntouch '" + started_ + "'\ni=0\nwhile [ ! -e '" + release_ +
                  "' ] && [ $i -lt 2400 ]; do sleep 0.05; i=$((i+1)); done\nexit 0\n");
    ::chmod(hook.c_str(), 0755);
  }

  // The `count`-th run of the hook from now on holds its Git run.
  void arm(int count = 1) const { gittest::write_file(armed_, std::to_string(count) + "\n"); }
  bool wait_started() const {
    return testsupport::eventually([&] { return gittest::fs::exists(started_); }, std::chrono::minutes(2));
  }
  pid_t git_group() const { return static_cast<pid_t>(std::stol(gittest::trimmed(gittest::read_file(group_)))); }
  void let_go() const { gittest::write_file(release_, ""); }
  // Kills every process of Git's group (Git, the programs it started, the hook).
  void kill_git() const { ::kill(-git_group(), SIGKILL); }
  // Waits until no process of Git's group is left.
  bool wait_git_gone() const {
    const pid_t group = git_group();
    return testsupport::eventually([&] { return ::kill(-group, 0) != 0 && errno == ESRCH; }, std::chrono::minutes(2));
  }

 private:
  std::string armed_, started_, release_, group_;
};

// Kills the test command runner's process group (the application) and reaps it.
inline bool kill_runner(pid_t runner) {
  ::kill(-runner, SIGKILL);
  int status = 0;
  return ::waitpid(runner, &status, 0) == runner && WIFSIGNALED(status);
}

// Runs `command` through the test command runner, holds its Git in `hook` at the `hold_at`-th run
// from now on, then kills the runner and Git, and waits until none of Git's processes is left.
inline ::testing::AssertionResult kill_runner_and_git_in(const CountedHook& hook, int hold_at,
                                                         const std::string& command, const std::string& args_json) {
  hook.arm(hold_at);
  const pid_t runner = gittest::start_invoke_group(command, args_json);
  if (runner <= 0) return ::testing::AssertionFailure() << "the runner did not start";
  if (!hook.wait_started()) return ::testing::AssertionFailure() << "the hook never held Git";
  if (!kill_runner(runner)) return ::testing::AssertionFailure() << "the runner was not killed";
  hook.kill_git();
  hook.let_go();
  if (!hook.wait_git_gone()) return ::testing::AssertionFailure() << "Git's processes stayed";
  return ::testing::AssertionSuccess();
}

// Kills a command run through the test command runner just before the `at`-th deletion its Git
// makes in `folder` (build/libkill-at-deletion.so loaded into Git, which kills the runner with
// it). Counted in the removal of that folder whole; with `counter` (a file of the test's), from
// the run's first deletion there on, across every Git of the run. Whether Git was killed there
// (the mark the library leaves); when it was not, the runner's answer is left in `answer`.
struct DeletionKill {
  std::string folder = "rebase-merge";
  int at = 1;
  std::string mark;
  std::string counter;
};
inline bool killed_at_deletion(const std::string& command, const std::string& args_json, const DeletionKill& kill,
                               std::string* answer = nullptr) {
  gittest::fs::remove(kill.mark);
  if (!kill.counter.empty()) gittest::fs::remove(kill.counter);
  platform::ChildSpec spec;
  spec.program = std::string(TARNWICK_BINARY_DIR) + "/tarnwick-invoke";
  spec.args = {command, args_json};
  spec.cwd = TARNWICK_BINARY_DIR;
  spec.env_set = {{"LD_PRELOAD", std::string(TARNWICK_BINARY_DIR) + "/libkill-at-deletion.so"},
                  {"TARNWICK_KILL_FOLDER", kill.folder},
                  {"TARNWICK_KILL_AT", std::to_string(kill.at)},
                  {"TARNWICK_KILL_MARK", kill.mark}};
  if (!kill.counter.empty()) spec.env_set.emplace_back("TARNWICK_KILL_COUNTER", kill.counter);
  const platform::ChildOutcome run = platform::run_child(spec);
  EXPECT_EQ(run.failure, platform::ChildFailure::None) << run.failure_text;
  if (answer != nullptr) *answer = run.out;
  return gittest::fs::exists(kill.mark);
}

// The path of a file of Git's rebase state ("rebase-merge/NAME") in the work tree `repo`.
inline std::string rebase_state_file(const std::string& repo, const std::string& name) {
  const std::string path =
      gittest::trimmed(gittest::git_out(repo, {"rev-parse", "--git-path", "rebase-merge/" + name}));
  return path.front() == '/' ? path : repo + "/" + path;
}

// The first step line of the todo list moves to the end of the done list, as Git does before
// it runs a step.
inline void mark_next_step_done(const std::string& repo) {
  std::istringstream todo(gittest::read_file(rebase_state_file(repo, "git-rebase-todo")));
  std::string kept, moved;
  for (std::string line; std::getline(todo, line);) {
    if (moved.empty() && !line.empty() && std::isalpha(static_cast<unsigned char>(line.front()))) {
      moved = line;
      continue;
    }
    kept += line + "\n";
  }
  gittest::write_file(rebase_state_file(repo, "git-rebase-todo"), kept);
  gittest::write_file(rebase_state_file(repo, "done"),
                      gittest::read_file(rebase_state_file(repo, "done")) + moved + "\n");
}

// What ends a Git run held by its hook: the reading ends of its output pipes close and Git is
// let go, or Git is killed there.
enum class HeldEnding { ClosePipes, KillGit };

// Runs Git in `folder` with `args` in a process group of its own, its outputs to pipes, as the
// application ran it before its outputs became files; when `hook` holds Git, ends the run as
// `ending` says. Git's wait status, -1 when it could not be run or was never held.
inline int run_git_until_held(const std::string& folder, const std::vector<std::string>& args, const CountedHook& hook,
                              HeldEnding ending) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Git as a user's terminal runs it, without the machine's or the user's settings.
  std::vector<std::string> env = {"GIT_CONFIG_NOSYSTEM=1", "GIT_CONFIG_GLOBAL=/dev/null", "GIT_EDITOR=true",
                                  "LC_ALL=C.UTF-8"};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    if (name != "GIT_CONFIG_NOSYSTEM" && name != "GIT_CONFIG_GLOBAL" && name != "GIT_EDITOR" && name != "LC_ALL" &&
        name != "GIT_DIR" && name != "GIT_WORK_TREE" && name != "GIT_INDEX_FILE")
      env.push_back(text);
  }
  std::vector<std::string> words = {platform::find_git_executable()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  // Waited for by its id below (adopted_orphans.h).
  platform::OwnChildStart start;
  const int failed = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  if (failed == 0) start.started(pid);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(out[1]);
  ::close(err[1]);
  if (failed != 0) {
    ::close(out[0]);
    ::close(err[0]);
    return -1;
  }
  const bool held = hook.wait_started();
  ::close(out[0]);
  ::close(err[0]);
  if (held && ending == HeldEnding::KillGit) ::kill(-pid, SIGKILL);
  hook.let_go();
  int status = 0;
  ::waitpid(pid, &status, 0);
  platform::own_child_waited(pid);
  return held ? status : -1;
}

}  // namespace tw::rebasetest
