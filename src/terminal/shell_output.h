// The read end of a session shell's output (its standard output and error share one pipe), read
// by the thread of the command that waits for it: poll(2) on the pipe, no reader thread between.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace tw::terminal {

// Bytes read from a pipe at a time.
inline constexpr std::size_t kReadSize = 8192;

// How many bytes at the end of `bytes` are the start of a UTF-8 sequence that the next read
// completes (0 when the text ends on a whole character or on bytes that are invalid anyway).
std::size_t incomplete_utf8_tail(std::string_view bytes);

class ShellOutput {
 public:
  enum class Wait { Chunk, Timeout, Disconnected };

  // Takes the read end (made non-blocking here); it is closed at destruction.
  explicit ShellOutput(int output);
  ShellOutput(const ShellOutput&) = delete;
  ShellOutput& operator=(const ShellOutput&) = delete;
  ~ShellOutput();

  // Waits at most `limit` for the pipe to have something, then appends the text of what it
  // holds. Disconnected once the pipe has ended and everything it held has been appended. For
  // the first `spin` of the wait the pipe is looked at without sleeping, giving the processor
  // away between looks: what a quick command writes is then taken without the wake-up of this
  // thread, which costs more than the command.
  Wait receive(std::string& into, std::chrono::milliseconds limit,
               std::chrono::microseconds spin = std::chrono::microseconds::zero());
  // Looks at the pipe without sleeping for at most `spin`, giving the processor away between
  // looks, and appends what it holds: Chunk when something came, Disconnected once it has
  // ended, Timeout when the time passed with nothing or another caller is waiting on it.
  // Never blocks.
  Wait look(std::string& into, std::chrono::microseconds spin);
  // Appends what the pipe holds at this moment, without waiting (with `unless_busy`, not even
  // for another caller that waits on it: nothing is appended then).
  void drain(std::string& into, bool unless_busy = false);
  // Throws away what the pipe holds at this moment. With `unless_busy`, does nothing and
  // answers false instead of waiting while another caller waits on it.
  bool discard(bool unless_busy = false);

 private:
  // Reads what the pipe holds now, up to about `budget` bytes, and appends its text; closes
  // the pipe at its end. Answers whether any byte was read or the pipe ended.
  bool read_available(std::string& into, std::size_t budget);
  bool open() const { return fd_ >= 0; }
  // The looks of `look` and of the start of `receive`, until `end`: whether anything came.
  // The caller holds the mutex.
  bool spin_until(std::string& into, std::chrono::steady_clock::time_point end);
  // The mutex, waited for, or only tried with `unless_busy`.
  std::unique_lock<std::mutex> hold(bool unless_busy);

  // Held for each wait, drain and discard: two callers never take each other's bytes.
  std::mutex mutex_;
  int fd_ = -1;
  // The first bytes of a character whose last bytes a later read brings.
  std::string pending_;
};

}  // namespace tw::terminal
