#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/process_table.h"

namespace tw::platform {
namespace {

// The kernel's mark of a process that has begun to exit (PF_EXITING in the flags, the 9th field).
constexpr unsigned long kExiting = 0x4;

// "pid (name) state ppid pgrp session tty tpgid flags ... starttime" (the 22nd field): the name
// may hold spaces and parentheses, so the fields are read after its last ')'.
std::optional<ProcessEntry> read_stat(const std::string& pid_text) {
  std::ifstream stat("/proc/" + pid_text + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  ProcessEntry entry;
  long parent = 0, group = 0, session = 0;
  unsigned long flags = 0;
  unsigned long long tick = 0;
  if (std::sscanf(line.c_str() + close + 1,
                  " %c %ld %ld %ld %*s %*s %lu %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu", &entry.state,
                  &parent, &group, &session, &flags, &tick) != 6)
    return std::nullopt;
  entry.exiting = (flags & kExiting) != 0;
  entry.pid = static_cast<pid_t>(std::strtol(pid_text.c_str(), nullptr, 10));
  entry.parent = static_cast<pid_t>(parent);
  entry.group = static_cast<pid_t>(group);
  entry.session = static_cast<pid_t>(session);
  entry.start_tick = tick;
  return entry;
}

}  // namespace

std::optional<ProcessEntry> read_process(pid_t pid) {
  if (pid <= 0) return std::nullopt;
  return read_stat(std::to_string(pid));
}

std::vector<ProcessEntry> list_processes() {
  std::vector<ProcessEntry> processes;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return processes;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || pid <= 0) continue;
    if (auto process = read_stat(entry->d_name)) processes.push_back(*process);
  }
  ::closedir(proc);
  return processes;
}

std::string process_name(pid_t pid) {
  if (pid <= 0) return {};
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

std::uint64_t pending_signals(pid_t pid) {
  if (pid <= 0) return 0;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::uint64_t pending = 0;
  // Those sent to the process as a whole, and to its main thread.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("ShdPnd:", 0) == 0 || line.rfind("SigPnd:", 0) == 0)
      pending |= std::strtoull(line.c_str() + 7, nullptr, 16);
  return pending;
}

}  // namespace tw::platform
