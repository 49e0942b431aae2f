// A `tarnwick-invoke --lines` process driven one line at a time: each request is written to
// its standard input and its answer line read back before the next, so a test can look at
// the process between calls.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "../support/piped_child.h"

namespace tw::linestest {

class LinesProcess {
 public:
  explicit LinesProcess(const std::vector<std::string>& options) {
    std::vector<std::string> args{std::string(TARNWICK_BINARY_DIR) + "/tarnwick-invoke"};
    args.insert(args.end(), options.begin(), options.end());
    const testsupport::PipedChild child = testsupport::spawn_piped(std::move(args));
    pid_ = child.pid;
    input_ = child.input;
    output_ = child.output;
  }
  ~LinesProcess() {
    close_input();
    if (output_ >= 0) ::close(output_);
    if (pid_ > 0 && !exit_code_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  LinesProcess(const LinesProcess&) = delete;
  LinesProcess& operator=(const LinesProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Writes one request line and waits (up to a generous bound) for one answer line.
  std::optional<std::string> call(const std::string& line) {
    std::string bytes = line + "\n";
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(input_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return std::nullopt;
      done += static_cast<std::size_t>(n);
    }
    return read_line();
  }

  // One more line of output, or nothing at the end of the output or after the bound.
  std::optional<std::string> read_line() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      std::size_t end = pending_.find('\n');
      if (end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd ready{output_, POLLIN, 0};
      if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[65536];
      ssize_t n = ::read(output_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      pending_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  void close_input() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }

  // Ends the input and waits for the exit status; what was still written is kept in rest().
  std::optional<int> finish() {
    close_input();
    while (auto line = read_line()) rest_.push_back(*line);
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exit_code_;
  }
  const std::vector<std::string>& rest() const { return rest_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
  std::vector<std::string> rest_;
  std::optional<int> exit_code_;
};

}  // namespace tw::linestest
