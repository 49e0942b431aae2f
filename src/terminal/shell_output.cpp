#include "terminal/shell_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "core/text.h"

namespace tw::terminal {
namespace {

// At most this much is read per wake-up, so a flood still lets the caller look at what
// arrived; a drain takes up to what a pipe can hold many times over.
constexpr std::size_t kReadPerWake = 8 * kReadSize;
constexpr std::size_t kReadPerDrain = 128 * kReadSize;

void make_non_blocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace

std::size_t incomplete_utf8_tail(std::string_view bytes) {
  // A sequence is at most four bytes: look back at most three for its lead byte.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: keep looking
    std::size_t length = (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : (byte & 0xF8) == 0xF0 ? 4 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

ShellOutput::ShellOutput(int output) : fd_(output) {
  if (fd_ >= 0) make_non_blocking(fd_);
}

ShellOutput::~ShellOutput() {
  if (fd_ >= 0) ::close(fd_);
}

bool ShellOutput::read_available(std::string& into, std::size_t budget) {
  if (fd_ < 0) return false;
  bool ended = false;
  std::size_t got_total = 0;
  char buffer[kReadSize];
  while (got_total < budget) {
    ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (got <= 0) {
      ended = true;
      break;
    }
    pending_.append(buffer, static_cast<std::size_t>(got));
    got_total += static_cast<std::size_t>(got);
    // A read that did not fill the buffer took all the pipe held.
    if (static_cast<std::size_t>(got) < sizeof buffer) break;
  }
  if (ended) {
    // The pipe's end: a character still cut short stays cut short.
    into += decode_utf8_lossy(pending_);
    pending_.clear();
    ::close(fd_);
    fd_ = -1;
    return true;
  }
  if (got_total == 0) return false;
  std::size_t keep = incomplete_utf8_tail(pending_);
  into += decode_utf8_lossy(std::string_view(pending_).substr(0, pending_.size() - keep));
  pending_.erase(0, pending_.size() - keep);
  return true;
}

ShellOutput::Wait ShellOutput::receive(std::string& into, std::chrono::milliseconds limit,
                                       std::chrono::microseconds spin) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + limit;
  if (spin_until(into, start + std::min<std::chrono::microseconds>(spin, limit))) return Wait::Chunk;
  for (;;) {
    if (!open()) return Wait::Disconnected;
    pollfd ready_fd{fd_, POLLIN, 0};
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    int ready = ::poll(&ready_fd, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Wait::Disconnected;
    }
    if (ready == 0) return Wait::Timeout;
    if (read_available(into, kReadPerWake)) return Wait::Chunk;
  }
}

bool ShellOutput::spin_until(std::string& into, std::chrono::steady_clock::time_point end) {
  while (open() && std::chrono::steady_clock::now() < end) {
    if (read_available(into, kReadPerWake)) return true;
    ::sched_yield();
  }
  return false;
}

std::unique_lock<std::mutex> ShellOutput::hold(bool unless_busy) {
  if (unless_busy) return std::unique_lock<std::mutex>(mutex_, std::try_to_lock);
  return std::unique_lock<std::mutex>(mutex_);
}

ShellOutput::Wait ShellOutput::look(std::string& into, std::chrono::microseconds spin) {
  auto lock = hold(true);
  if (!lock.owns_lock()) return Wait::Timeout;
  if (spin_until(into, std::chrono::steady_clock::now() + spin)) return Wait::Chunk;
  return open() ? Wait::Timeout : Wait::Disconnected;
}

void ShellOutput::drain(std::string& into, bool unless_busy) {
  if (auto lock = hold(unless_busy); lock.owns_lock()) read_available(into, kReadPerDrain);
}

bool ShellOutput::discard(bool unless_busy) {
  auto lock = hold(unless_busy);
  if (!lock.owns_lock()) return false;
  std::string thrown;
  read_available(thrown, kReadPerDrain);
  pending_.clear();
  return true;
}

}  // namespace tw::terminal
