// A program started with a pipe to its standard input and one from its standard output, for
// tests and benchmarks that drive a process a line at a time.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace tw::testsupport {

struct PipedChild {
  pid_t pid = -1;   // -1 when the program could not be started
  int input = -1;   // the write end of its standard input
  int output = -1;  // the read end of its standard output
};

// Starts `argv[0]` with `argv` in `cwd` (the current folder when empty). With `merge_errors`,
// its standard error goes into the same pipe as its standard output.
inline PipedChild spawn_piped(std::vector<std::string> argv, const std::string& cwd = "", bool merge_errors = false) {
  PipedChild child;
  int in[2];
  int out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return child;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return child;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (merge_errors) posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<char*> words;
  for (auto& word : argv) words.push_back(word.data());
  words.push_back(nullptr);
  if (::posix_spawn(&child.pid, argv.front().c_str(), &actions, nullptr, words.data(), environ) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  child.input = in[1];
  child.output = out[0];
  return child;
}

}  // namespace tw::testsupport
