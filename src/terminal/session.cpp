#include "terminal/session.h"

#include <dirent.h>
#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/shell_processes.h"

namespace tw::terminal {
namespace {

std::string random_token() {
  unsigned char bytes[8] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < sizeof bytes) {
    std::random_device device;
    for (auto& byte : bytes) byte = static_cast<unsigned char>(device());
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : bytes) {
    token += kHex[byte >> 4];
    token += kHex[byte & 0xF];
  }
  return token;
}

// Whether the process ignores SIGINT, as the shell makes its background jobs do ("SigIgn" of
// /proc/PID/status); false when it cannot be read.
bool ignores_interrupt(const std::string& pid) {
  std::ifstream status("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigIgn:", 0) != 0) continue;
    const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
    return (mask >> (SIGINT - 1)) & 1u;
  }
  return false;
}

// The processes of group `group` that the interrupt was meant for: every one but its leader
// (the shell) and the background jobs of earlier commands, which ignore SIGINT.
std::vector<pid_t> interrupted_members(pid_t group) {
  std::vector<pid_t> members;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return members;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || pid <= 0 || pid == group) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid pgrp ...": the name may hold spaces and parentheses.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0, pgrp = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld %ld", &state, &parent, &pgrp) != 3) continue;
    if (pgrp == group && state != 'Z' && !ignores_interrupt(entry->d_name)) members.push_back(static_cast<pid_t>(pid));
  }
  ::closedir(proc);
  return members;
}

}  // namespace

Result<std::shared_ptr<TerminalSession>> TerminalSession::start(const DiscoveredShell& shell, const std::string& cwd) {
  std::string failure;
  auto process = platform::start_shell_process(shell.path, shell.args, cwd, failure);
  if (!process) return Err(ErrKind::Other, "No se pudo iniciar " + shell.label + ": " + failure);

  std::shared_ptr<TerminalSession> session(new TerminalSession());
  session->input_ = process->input;
  session->pid_ = process->pid;
  session->output_ = std::make_unique<ShellOutput>(process->output);
  session->token_ = random_token();
  return session;
}

TerminalSession::~TerminalSession() {
  end_shell();
  if (input_ >= 0) ::close(input_);
}

int TerminalSession::write(std::string_view bytes, std::string_view once) {
  std::lock_guard<std::mutex> lock(input_mutex_);
  std::string joined;
  if (!written_ && !once.empty()) {
    joined.append(once).append(bytes);
    bytes = joined;
  }
  written_ = true;
  if (!once.empty()) definitions_sent_.store(true);
  int failure = input_ < 0 ? EPIPE : platform::write_to_pipe(input_, bytes);
  if (failure != 0) end_shell();
  return failure;
}

void TerminalSession::end_shell() {
  std::lock_guard<std::mutex> lock(process_mutex_);
  platform::end_process_group(pid_);
  pid_ = -1;
}

bool TerminalSession::interrupt() {
  // The shell is reaped under this lock: while it is held the group's id may be about to be
  // freed, and a signal could reach another process.
  std::unique_lock<std::mutex> lock(process_mutex_, std::try_to_lock);
  if (!lock.owns_lock() || pid_ <= 0) return false;
  // Until the shell has its trap (the definitions come with its first command), the signal
  // would end it, and no command of it runs yet. bash shows the trap as a handler; dash has
  // one from its start.
  if (!definitions_sent_.load() || !platform::catches_signal(pid_, SIGINT)) return false;
  if (::kill(-pid_, SIGINT) != 0) return false;
  lock.unlock();
  stop_unless_ended();
  return true;
}

void TerminalSession::stop_unless_ended() {
  // One escalation per command: pressing again while it waits changes nothing.
  const std::uint64_t command = next_sequence_.load();
  if (stopping_command_.exchange(command) == command) return;
  std::weak_ptr<TerminalSession> weak = weak_from_this();
  std::thread([weak, command] {
    const std::pair<int, std::string_view> steps[] = {{SIGTERM, kTerminatedNote}, {SIGKILL, kKilledNote}};
    for (const auto& [signal, note] : steps) {
      std::this_thread::sleep_for(kStopBound);
      auto session = weak.lock();
      if (!session) return;
      std::lock_guard<std::mutex> lock(session->process_mutex_);
      // The shell has ended, or a newer command runs: nothing of this command is left to stop.
      std::vector<pid_t> left = session->pid_ > 0 && session->next_sequence_.load() == command
                                    ? interrupted_members(session->pid_)
                                    : std::vector<pid_t>{};
      if (left.empty()) break;
      for (pid_t pid : left) ::kill(pid, signal);
      std::lock_guard<std::mutex> noting(session->note_mutex_);
      session->stop_note_ = note;
    }
  }).detach();
}

std::string TerminalSession::take_stop_note() {
  std::lock_guard<std::mutex> lock(note_mutex_);
  return std::exchange(stop_note_, std::string());
}

}  // namespace tw::terminal
