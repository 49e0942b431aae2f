// One terminal session: a long-running shell on pipes, the read ends of its output that the
// waiting command polls, and the numbers that make each command's markers unique.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/result.h"
#include "terminal/shell_output.h"
#include "terminal/shells.h"

namespace tw::terminal {

class TerminalSession {
 public:
  // Starts `shell` in `cwd`.
  static Result<std::shared_ptr<TerminalSession>> start(const DiscoveredShell& shell, const std::string& cwd);

  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  // Ends the shell and everything it started, and closes the pipes.
  ~TerminalSession();

  // Writes to the shell's input, `once` before `bytes` when nothing was written yet; 0, or
  // the errno of a failed write, after which the shell has been ended. Writes of concurrent
  // callers never interleave.
  int write(std::string_view bytes, std::string_view once = {});
  // Kills the shell's process group and reaps the shell; later calls do nothing.
  void end_shell();
  // Sends SIGINT to the shell's process group, which ends the running command and keeps the
  // shell (see kStopAction). Never waits: false, sending nothing, when the shell has ended,
  // another caller is ending it, or the shell has not been sent its trap yet. (An interrupt in
  // the moment between that write and the shell reading it ends a dash shell.)
  bool interrupt();

  ShellOutput& output() { return *output_; }
  std::uint64_t take_sequence() { return next_sequence_.fetch_add(1); }
  // Random text, fixed for the session, that command markers carry so that no output can
  // be mistaken for a marker.
  const std::string& token() const { return token_; }

 private:
  TerminalSession() = default;

  std::mutex input_mutex_;
  int input_ = -1;
  bool written_ = false;
  std::atomic<bool> definitions_sent_{false};
  std::mutex process_mutex_;
  pid_t pid_ = -1;
  std::unique_ptr<ShellOutput> output_;
  std::atomic<std::uint64_t> next_sequence_{1};
  std::string token_;
};

}  // namespace tw::terminal
