// One terminal session: a long-running shell on pipes, two reader threads moving its output
// into one channel, and the numbers that make each command's markers unique.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/result.h"
#include "terminal/output_channel.h"
#include "terminal/shells.h"

namespace tw::terminal {

// Bytes read from a pipe at a time; each read becomes at most one chunk.
inline constexpr std::size_t kReadSize = 8192;

// How many bytes at the end of `bytes` are the start of a UTF-8 sequence that the next read
// completes (0 when the text ends on a whole character or on bytes that are invalid anyway).
std::size_t incomplete_utf8_tail(std::string_view bytes);

class TerminalSession {
 public:
  // Starts `shell` in `cwd` with its readers running.
  static Result<std::shared_ptr<TerminalSession>> start(const DiscoveredShell& shell, const std::string& cwd);

  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  // Ends the shell and everything it started, closes the input and stops the readers.
  ~TerminalSession();

  // Writes to the shell's input; 0, or the errno of a failed write, after which the shell
  // has been ended. Writes of concurrent callers never interleave.
  int write(std::string_view bytes);
  // Kills the shell's process group and reaps the shell; later calls do nothing.
  void end_shell();

  OutputChannel& output() { return *channel_; }
  std::uint64_t take_sequence() { return next_sequence_.fetch_add(1); }
  // Random text, fixed for the session, that command markers carry so that no output can
  // be mistaken for a marker.
  const std::string& token() const { return token_; }

 private:
  TerminalSession() = default;

  std::mutex input_mutex_;
  int input_ = -1;
  std::mutex process_mutex_;
  pid_t pid_ = -1;
  std::shared_ptr<OutputChannel> channel_;
  std::atomic<std::uint64_t> next_sequence_{1};
  std::string token_;
};

}  // namespace tw::terminal
