// The read ends of a session shell's standard output and standard error, read by the thread of
// the command that waits for them: one poll(2) over both pipes, no reader threads in between.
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

  // Takes both read ends (made non-blocking here); they are closed at destruction.
  ShellOutput(int output, int error);
  ShellOutput(const ShellOutput&) = delete;
  ShellOutput& operator=(const ShellOutput&) = delete;
  ~ShellOutput();

  // Waits at most `limit` for either pipe to have something, then appends the text of what
  // both pipes hold, standard output first. Disconnected once both pipes have ended and
  // everything they held has been appended. For the first `spin` of the wait the pipes are
  // looked at without sleeping, giving the processor away between looks: what a quick command
  // writes is then taken without the wake-up of this thread, which costs more than the command.
  Wait receive(std::string& into, std::chrono::milliseconds limit,
               std::chrono::microseconds spin = std::chrono::microseconds::zero());
  // Looks at the pipes without sleeping for at most `spin`, giving the processor away between
  // looks, and appends what they hold: Chunk when something came, Disconnected once both have
  // ended, Timeout when the time passed with nothing or another caller is waiting on them.
  // Never blocks.
  Wait look(std::string& into, std::chrono::microseconds spin);
  // Appends what the pipes hold at this moment, without waiting (with `unless_busy`, not even
  // for another caller that waits on the pipes: nothing is appended then).
  void drain(std::string& into, bool unless_busy = false);
  // Throws away what the pipes hold at this moment. With `unless_busy`, does nothing and
  // answers false instead of waiting while another caller waits on the pipes.
  bool discard(bool unless_busy = false);

 private:
  struct Stream {
    int fd = -1;
    // The first bytes of a character whose last bytes a later read brings.
    std::string pending;
  };

  // Reads what `stream` holds now, up to about `budget` bytes, and appends its text; closes
  // the pipe at its end. Answers whether any byte was read or the pipe ended.
  bool read_available(Stream& stream, std::string& into, std::size_t budget);
  bool open() const { return streams_[0].fd >= 0 || streams_[1].fd >= 0; }
  // The looks of `look` and of the start of `receive`, until `end`: whether anything came.
  // The caller holds the mutex.
  bool spin_until(std::string& into, std::chrono::steady_clock::time_point end);

  // Held for each wait, drain and discard: two callers never take each other's bytes.
  std::mutex mutex_;
  Stream streams_[2];
};

}  // namespace tw::terminal
