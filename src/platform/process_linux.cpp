// posix_spawn with close-on-exec pipes and memory files: a concurrent run in another thread
// never inherits our ends, so each child sees the end of its input and outputs on time.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "platform/adopted_orphans.h"
#include "platform/child_signals.h"
#include "platform/process.h"

extern char** environ;

namespace tw::platform {
namespace {

std::string os_text(int code) {
  char buffer[256];
  return ::strerror_r(code, buffer, sizeof buffer);  // GNU form: returns the text
}

ChildOutcome failed(ChildFailure kind, int code) {
  ChildOutcome outcome;
  outcome.failure = kind;
  outcome.failure_text = os_text(code);
  return outcome;
}

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { close(); }
  int get() const { return fd_; }
  void reset(int fd) {
    close();
    fd_ = fd;
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

bool make_pipe(Fd& read_end, Fd& write_end) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  read_end.reset(fds[0]);
  write_end.reset(fds[1]);
  return true;
}

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

std::string_view env_name(std::string_view entry) { return entry.substr(0, entry.find('=')); }

std::vector<std::string> child_environment(const ChildSpec& spec) {
  auto overridden = [&](std::string_view name) {
    for (const auto& removed : spec.env_remove)
      if (removed == name) return true;
    for (const auto& [key, value] : spec.env_set)
      if (key == name) return true;
    return false;
  };
  std::vector<std::string> env;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    if (!overridden(env_name(*entry))) env.emplace_back(*entry);
  for (std::size_t i = 0; i < spec.env_set.size(); ++i) {
    bool replaced_later = false;
    for (std::size_t j = i + 1; j < spec.env_set.size(); ++j)
      if (spec.env_set[j].first == spec.env_set[i].first) replaced_later = true;
    if (!replaced_later) env.push_back(spec.env_set[i].first + "=" + spec.env_set[i].second);
  }
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& items) {
  std::vector<char*> out;
  out.reserve(items.size() + 1);
  for (auto& item : items) out.push_back(item.data());
  out.push_back(nullptr);
  return out;
}

bool bad_text(const ChildSpec& spec) {
  if (has_nul(spec.program) || has_nul(spec.cwd)) return true;
  for (const auto& arg : spec.args)
    if (has_nul(arg)) return true;
  for (const auto& [key, value] : spec.env_set)
    if (key.empty() || has_nul(key) || has_nul(value) || key.find('=') != std::string::npos) return true;
  return false;
}

// Blocks SIGPIPE for this thread while we write to the child, so a child that exits before
// reading its input gives EPIPE instead of ending the application.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&pipe_set_);
    sigaddset(&pipe_set_, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_set_, &previous_);
  }
  ~SigpipeBlock() {
    if (raised_) {
      timespec zero{};
      while (::sigtimedwait(&pipe_set_, nullptr, &zero) == SIGPIPE) {
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  void note_raised() { raised_ = true; }

 private:
  sigset_t pipe_set_{};
  sigset_t previous_{};
  bool raised_ = false;
};

constexpr int kOutputPipeSize = 1 << 20;

// The child's standard descriptors: its input (a pipe, or /dev/null) and its two outputs, which
// are pipes when the caller reads them as they grow and anonymous memory files otherwise.
struct ChildEnds {
  Fd in_read, in_write;
  Fd out_read, out_write, err_read, err_write;
};

bool make_memory_file(Fd& file, const char* name) {
  file.reset(::memfd_create(name, MFD_CLOEXEC));
  return file.get() >= 0;
}

bool make_ends(const ChildSpec& spec, bool streamed, ChildEnds& ends) {
  if (spec.input && !make_pipe(ends.in_read, ends.in_write)) return false;
  if (!streamed)
    return make_memory_file(ends.out_write, "child-stdout") && make_memory_file(ends.err_write, "child-stderr");
  if (!make_pipe(ends.out_read, ends.out_write) || !make_pipe(ends.err_read, ends.err_write)) return false;
  // A large output (a status of thousands of files) then reaches this process in a few reads
  // instead of stopping the child each time a 64 KiB pipe fills; the kernel only allocates
  // what is written. Left as it is when the system refuses.
  ::fcntl(ends.out_read.get(), F_SETPIPE_SZ, kOutputPipeSize);
  return true;
}

// Starts the child on `ends`; the child's pid, or the error number.
int spawn(const ChildSpec& spec, ChildEnds& ends, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawnattr_init(&attr);
  if (spec.input)
    ::posix_spawn_file_actions_adddup2(&actions, ends.in_read.get(), STDIN_FILENO);
  else
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, ends.out_write.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, ends.err_write.get(), STDERR_FILENO);
  ::posix_spawn_file_actions_addchdir_np(&actions, spec.cwd.c_str());
  ::posix_spawnattr_setpgroup(&attr, 0);
  ::posix_spawnattr_setflags(&attr, spec.new_session ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP);
  give_default_signals(attr);

  std::vector<std::string> argv_text;
  argv_text.reserve(spec.args.size() + 1);
  argv_text.push_back(spec.program);
  argv_text.insert(argv_text.end(), spec.args.begin(), spec.args.end());
  std::vector<std::string> env_text = child_environment(spec);
  std::vector<char*> argv = pointers(argv_text);
  std::vector<char*> envp = pointers(env_text);

  int spawned = ::posix_spawn(&pid, spec.program.c_str(), &actions, &attr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attr);
  return spawned;
}

// The standard input still to write, its pipe end made non-blocking, with SIGPIPE blocked
// while it is written.
class InputFeed {
 public:
  InputFeed(const ChildSpec& spec, Fd& in_write) : end_(in_write), pending_(spec.input.value_or(std::string_view{})) {
    if (!spec.input) return;
    sigpipe_.emplace();
    if (pending_.empty())
      end_.close();
    else
      ::fcntl(end_.get(), F_SETFL, ::fcntl(end_.get(), F_GETFL) | O_NONBLOCK);
  }
  int fd() const { return end_.get(); }
  // One write; the error number of a failed one (EPIPE when the child stopped reading).
  int write_some() {
    ssize_t written = ::write(end_.get(), pending_.data(), pending_.size());
    if (written > 0) {
      pending_.remove_prefix(static_cast<std::size_t>(written));
      if (pending_.empty()) end_.close();
    } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
      if (errno == EPIPE) sigpipe_->note_raised();
      return errno;
    }
    return 0;
  }
  void close() { end_.close(); }

 private:
  Fd& end_;
  std::string_view pending_;
  std::optional<SigpipeBlock> sigpipe_;
};

using Deadline = std::chrono::steady_clock::time_point;

// How long poll may wait before the deadline; none when it has passed.
std::optional<int> poll_wait(const ChildSpec& spec, Deadline deadline) {
  if (!spec.time_limit) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return std::nullopt;
  return static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), 60'000));
}

struct LoopEnd {
  bool timed_out = false;
  int write_error = 0;
  int read_error = 0;
};

// Feeds the input while draining both output pipes until they close.
LoopEnd drain_pipes(const ChildSpec& spec, pid_t pid, ChildEnds& ends, InputFeed& feed, ChildOutcome& outcome) {
  LoopEnd end;
  char buffer[65536];
  const Deadline deadline = std::chrono::steady_clock::now() + spec.time_limit.value_or(std::chrono::milliseconds{0});
  while (ends.out_read.get() >= 0 || ends.err_read.get() >= 0 || feed.fd() >= 0) {
    pollfd fds[3] = {{ends.out_read.get(), POLLIN, 0}, {ends.err_read.get(), POLLIN, 0}, {feed.fd(), POLLOUT, 0}};
    const std::optional<int> wait_ms = poll_wait(spec, deadline);
    if (!wait_ms) {
      // The child leads its own process group: the whole group goes, helpers included.
      ::kill(-pid, SIGKILL);
      end.timed_out = true;
      break;
    }
    if (::poll(fds, 3, *wait_ms) < 0) {
      if (errno == EINTR) continue;
      end.read_error = errno;
      break;
    }
    if (fds[2].revents != 0 && (end.write_error = feed.write_some()) != 0) break;
    Fd* readers[2] = {&ends.out_read, &ends.err_read};
    std::string* sinks[2] = {&outcome.out, &outcome.err};
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      ssize_t got = ::read(readers[i]->get(), buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
        if (i == 0 && spec.on_output) spec.on_output(outcome.out);
      } else if (got == 0) {
        readers[i]->close();
      } else if (errno != EINTR && errno != EAGAIN) {
        end.read_error = errno;
        readers[i]->close();
      }
    }
  }
  return end;
}

int open_pidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Whether the child has ended, without reaping it.
bool has_ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Feeds the input until the child ends. Its outputs are files, so nothing it writes ever
// depends on this process reading, or still being alive.
LoopEnd wait_for_exit(const ChildSpec& spec, pid_t pid, InputFeed& feed) {
  LoopEnd end;
  Fd exit_watch(open_pidfd(pid));
  const Deadline deadline = std::chrono::steady_clock::now() + spec.time_limit.value_or(std::chrono::milliseconds{0});
  while (!has_ended(pid)) {
    std::optional<int> wait_ms = poll_wait(spec, deadline);
    if (!wait_ms) {
      ::kill(-pid, SIGKILL);
      end.timed_out = true;
      break;
    }
    // Without a pidfd (an old kernel) the exit is looked for again every few milliseconds.
    if (exit_watch.get() < 0 && (*wait_ms < 0 || *wait_ms > 20)) wait_ms = 20;
    pollfd fds[2] = {{exit_watch.get(), POLLIN, 0}, {feed.fd(), POLLOUT, 0}};
    if (::poll(fds, 2, *wait_ms) < 0) {
      if (errno == EINTR) continue;
      end.read_error = errno;
      break;
    }
    if (fds[1].revents != 0 && (end.write_error = feed.write_some()) != 0) break;
  }
  // A child that ended before reading all of its input did not take it.
  if (!end.timed_out && end.write_error == 0 && end.read_error == 0 && feed.fd() >= 0) end.write_error = EPIPE;
  return end;
}

// The whole content of an output file.
int read_memory_file(const Fd& file, std::string& sink) {
  char buffer[65536];
  for (off_t at = 0;;) {
    ssize_t got = ::pread(file.get(), buffer, sizeof buffer, at);
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    sink.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
}

}  // namespace

ChildOutcome run_child(const ChildSpec& spec) {
  if (spec.program.find('/') == std::string::npos) return failed(ChildFailure::Start, ENOENT);
  if (bad_text(spec)) return failed(ChildFailure::Start, EINVAL);

  // Only a run whose output is read as it grows needs pipes. The others write into files, so
  // a child that outlives this process (Git in the middle of a rebase when the application is
  // killed) never dies of SIGPIPE, or fails a write, between two of its steps.
  const bool streamed = static_cast<bool>(spec.on_output);
  ChildEnds ends;
  if (!make_ends(spec, streamed, ends)) return failed(ChildFailure::Start, errno);
  pid_t pid = -1;
  {
    // Noted before it can end: a child this run waits for is never reaped as an adopted one.
    OwnChildStart start;
    if (int spawned = spawn(spec, ends, pid); spawned != 0) return failed(ChildFailure::Start, spawned);
    start.started(pid);
  }
  ends.in_read.close();
  if (streamed) {
    ends.out_write.close();
    ends.err_write.close();
  }

  ChildOutcome outcome;
  InputFeed feed(spec, ends.in_write);
  LoopEnd end = streamed ? drain_pipes(spec, pid, ends, feed, outcome) : wait_for_exit(spec, pid, feed);
  // With pipes, closing our ends first lets a child that is still writing end on SIGPIPE.
  feed.close();
  ends.out_read.close();
  ends.err_read.close();

  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  own_child_waited(pid);
  if (end.timed_out) {
    outcome.failure = ChildFailure::Timeout;
    outcome.failure_text = "time limit reached";
    return outcome;
  }
  if (end.write_error != 0) return failed(ChildFailure::Write, end.write_error);
  if (waited < 0) return failed(ChildFailure::Wait, errno);
  if (end.read_error != 0) return failed(ChildFailure::Read, end.read_error);
  if (!streamed) {
    if (int error = read_memory_file(ends.out_write, outcome.out); error != 0) return failed(ChildFailure::Read, error);
    if (int error = read_memory_file(ends.err_write, outcome.err); error != 0) return failed(ChildFailure::Read, error);
  }
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

}  // namespace tw::platform
