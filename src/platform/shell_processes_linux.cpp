#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string_view>
#include <vector>

#include "platform/adopted_orphans.h"
#include "platform/child_signals.h"
#include "platform/shell_processes.h"

extern char** environ;

namespace tw::platform {
namespace {

bool is_executable_file(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  return S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string trimmed_line(std::string line) {
  if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
  const char* blanks = " \t\r\n";
  auto first = line.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  auto last = line.find_last_not_of(blanks);
  return line.substr(first, last - first + 1);
}

void close_pair(int fds[2]) {
  if (fds[0] >= 0) ::close(fds[0]);
  if (fds[1] >= 0) ::close(fds[1]);
}

}  // namespace

std::string system_error_text(int code) {
  char buffer[256];
  return ::strerror_r(code, buffer, sizeof buffer);  // GNU form: returns the text
}

std::vector<std::string> listed_shells(const std::string& shells_file) {
  std::vector<std::string> out;
  std::ifstream in(shells_file);
  for (std::string line; std::getline(in, line);) {
    std::string path = trimmed_line(line);
    if (path.empty() || path.front() != '/') continue;
    if (is_executable_file(path)) out.push_back(path);
  }
  return out;
}

std::vector<std::string> usable_shells(const std::string& shells_file, std::optional<std::string> login_shell) {
  std::vector<std::string> out;
  if (login_shell && !login_shell->empty() && login_shell->front() == '/' && is_executable_file(*login_shell))
    out.push_back(*login_shell);
  for (auto& path : listed_shells(shells_file))
    if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(std::move(path));
  return out;
}

std::vector<std::string> usable_shells() {
  const char* login = std::getenv("SHELL");
  return usable_shells("/etc/shells", login ? std::optional<std::string>(login) : std::nullopt);
}

std::optional<ShellProcess> start_shell_process(const std::string& program, const std::vector<std::string>& args,
                                                const std::string& cwd, const std::vector<std::string>& added,
                                                std::string& failure) {
  int script[2] = {-1, -1}, out[2] = {-1, -1};
  if (::pipe2(script, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    failure = system_error_text(errno);
    close_pair(script);
    close_pair(out);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawnattr_init(&attr);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, script[0], kShellScriptFd);
  ::posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  // An interrupt must reach the shell and its commands even when this process was started
  // with it ignored (from a script, in the background): ignored at entry, no shell could trap it.
  give_default_signals(attr);

  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  argv_text.push_back("/dev/fd/" + std::to_string(kShellScriptFd));
  std::vector<char*> argv;
  for (auto& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment_text = added;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view pair(*entry);
    const std::string_view name = pair.substr(0, pair.find('=') + 1);
    if (std::none_of(added.begin(), added.end(), [&](const std::string& one) { return one.starts_with(name); }))
      environment_text.emplace_back(pair);
  }
  std::vector<char*> environment;
  for (auto& entry : environment_text) environment.push_back(entry.data());
  environment.push_back(nullptr);

  pid_t pid = -1;
  OwnChildStart start;
  int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environment.data());
  if (spawned == 0) start.started(pid);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attr);
  ::close(script[0]);
  ::close(out[1]);
  if (spawned != 0) {
    failure = system_error_text(spawned);
    ::close(script[1]);
    ::close(out[0]);
    return std::nullopt;
  }
  return ShellProcess{pid, script[1], out[0]};
}

int write_to_pipe(int fd, std::string_view bytes) {
  // SIGPIPE is held back for this thread while writing; one raised by a closed reader is
  // taken off the pending set before the mask is restored.
  sigset_t pipe_set, previous;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe_set, &previous);
  int failure = 0;
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (failure == EPIPE) {
    timespec zero{};
    while (::sigtimedwait(&pipe_set, nullptr, &zero) == SIGPIPE) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return failure;
}

bool catches_signal(pid_t pid, int signal) {
  if (pid <= 0 || signal < 1 || signal > 64) return false;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    errno = 0;
    char* end = nullptr;
    unsigned long long mask = std::strtoull(line.c_str() + 7, &end, 16);
    if (errno != 0 || end == line.c_str() + 7) return false;
    return (mask >> (signal - 1)) & 1U;
  }
  return false;
}

void end_process_group(pid_t pid) {
  if (pid <= 0) return;
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  own_child_waited(pid);
}

}  // namespace tw::platform
