// posix_spawn with close-on-exec pipes: a concurrent run in another thread never inherits
// our pipe ends, so each child sees the end of its input and outputs on time.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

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

}  // namespace

constexpr int kOutputPipeSize = 1 << 20;

ChildOutcome run_child(const ChildSpec& spec) {
  if (spec.program.find('/') == std::string::npos) return failed(ChildFailure::Start, ENOENT);
  if (bad_text(spec)) return failed(ChildFailure::Start, EINVAL);

  Fd in_read, in_write, out_read, out_write, err_read, err_write;
  if ((spec.input && !make_pipe(in_read, in_write)) || !make_pipe(out_read, out_write) ||
      !make_pipe(err_read, err_write))
    return failed(ChildFailure::Start, errno);
  // A large output (a status of thousands of files) then reaches this process in a few reads
  // instead of stopping the child each time a 64 KiB pipe fills; the kernel only allocates
  // what is written. Left as it is when the system refuses.
  ::fcntl(out_read.get(), F_SETPIPE_SZ, kOutputPipeSize);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawnattr_init(&attr);
  if (spec.input)
    ::posix_spawn_file_actions_adddup2(&actions, in_read.get(), STDIN_FILENO);
  else
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, out_write.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, err_write.get(), STDERR_FILENO);
  ::posix_spawn_file_actions_addchdir_np(&actions, spec.cwd.c_str());
  sigset_t no_signals, default_signals;
  sigemptyset(&no_signals);
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  ::posix_spawnattr_setsigmask(&attr, &no_signals);
  ::posix_spawnattr_setsigdefault(&attr, &default_signals);
  ::posix_spawnattr_setpgroup(&attr, 0);
  ::posix_spawnattr_setflags(&attr, (spec.new_session ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP) |
                                        POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argv_text;
  argv_text.reserve(spec.args.size() + 1);
  argv_text.push_back(spec.program);
  argv_text.insert(argv_text.end(), spec.args.begin(), spec.args.end());
  std::vector<std::string> env_text = child_environment(spec);
  std::vector<char*> argv = pointers(argv_text);
  std::vector<char*> envp = pointers(env_text);

  pid_t pid = -1;
  int spawned = ::posix_spawn(&pid, spec.program.c_str(), &actions, &attr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attr);
  if (spawned != 0) return failed(ChildFailure::Start, spawned);
  in_read.close();
  out_write.close();
  err_write.close();

  ChildOutcome outcome;
  std::string_view pending = spec.input.value_or(std::string_view{});
  std::optional<SigpipeBlock> sigpipe;
  if (spec.input) {
    sigpipe.emplace();
    if (pending.empty())
      in_write.close();
    else
      ::fcntl(in_write.get(), F_SETFL, ::fcntl(in_write.get(), F_GETFL) | O_NONBLOCK);
  }

  char buffer[65536];
  int write_error = 0, read_error = 0;
  bool timed_out = false;
  const auto deadline = spec.time_limit ? std::chrono::steady_clock::now() + *spec.time_limit
                                        : std::chrono::steady_clock::time_point::max();
  while (out_read.get() >= 0 || err_read.get() >= 0 || in_write.get() >= 0) {
    pollfd fds[3] = {{out_read.get(), POLLIN, 0}, {err_read.get(), POLLIN, 0}, {in_write.get(), POLLOUT, 0}};
    int wait_ms = -1;
    if (spec.time_limit) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        // The child leads its own process group: the whole group goes, helpers included.
        ::kill(-pid, SIGKILL);
        timed_out = true;
        break;
      }
      wait_ms = static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), 60'000));
    }
    if (::poll(fds, 3, wait_ms) < 0) {
      if (errno == EINTR) continue;
      read_error = errno;
      break;
    }
    if (fds[2].revents != 0) {
      ssize_t written = ::write(in_write.get(), pending.data(), pending.size());
      if (written > 0) {
        pending.remove_prefix(static_cast<std::size_t>(written));
        if (pending.empty()) in_write.close();
      } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
        write_error = errno;
        if (write_error == EPIPE) sigpipe->note_raised();
        break;
      }
    }
    Fd* readers[2] = {&out_read, &err_read};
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
        read_error = errno;
        readers[i]->close();
      }
    }
  }
  // Closing our ends first lets a child that is still writing end on SIGPIPE.
  in_write.close();
  out_read.close();
  err_read.close();

  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (timed_out) {
    outcome.failure = ChildFailure::Timeout;
    outcome.failure_text = "time limit reached";
    return outcome;
  }
  if (write_error != 0) return failed(ChildFailure::Write, write_error);
  if (waited < 0) return failed(ChildFailure::Wait, errno);
  if (read_error != 0) return failed(ChildFailure::Read, read_error);
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

}  // namespace tw::platform
