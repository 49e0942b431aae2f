#include "terminal/command_programs.h"

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include "platform/shell_processes.h"

namespace tw::terminal {
namespace {

struct GroupMember {
  long parent = 0;
  std::uint64_t tick = 0;
};

std::uint64_t ticks_per_second() {
  static const long ticks = ::sysconf(_SC_CLK_TCK);
  return ticks > 0 ? static_cast<std::uint64_t>(ticks) : 100;
}

// Whether the process started after the command did.
bool started_after(long pid, const GroupMember& member, const CommandStart& start) {
  if (member.tick != start.tick) return member.tick > start.tick;
  return start.last_pid < 0 || pid > start.last_pid;
}

// The program the process `pid` runs; empty when it cannot be read (it has ended).
std::string program_of(long pid) {
  std::error_code failure;
  auto path = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", failure);
  return failure ? std::string() : path.string();
}

}  // namespace

CommandStart command_start_now() {
  CommandStart start;
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  // /proc counts a start time in whole ticks since boot, rounded down.
  const std::uint64_t nanoseconds =
      static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
  start.tick = nanoseconds / (1'000'000'000u / ticks_per_second());
  // The last id after the clock: a process that starts between the two readings is of the
  // same tick or a later one with an id no higher, and of the same tick counts as earlier, as
  // it is. (The shell starts nothing between two commands.)
  std::ifstream last("/proc/sys/kernel/ns_last_pid");
  if (!(last >> start.last_pid)) start.last_pid = -1;
  return start;
}

std::vector<CommandProgram> command_programs(pid_t group, const CommandStart& start, int trap_a, int trap_b) {
  std::unordered_map<long, GroupMember> members;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return {};
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || pid <= 0 || pid == group) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid pgrp ... starttime" (the 22nd field): the name may hold spaces and
    // parentheses.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0, pgrp = 0;
    unsigned long long tick = 0;
    if (std::sscanf(line.c_str() + close + 1,
                    " %c %ld %ld %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu", &state, &parent,
                    &pgrp, &tick) != 4)
      continue;
    if (pgrp != group || state == 'Z' || state == 'X') continue;
    members.emplace(pid, GroupMember{parent, tick});
  }
  ::closedir(proc);

  const std::string shell_program = program_of(group);
  std::vector<CommandProgram> programs;
  for (const auto& [pid, member] : members) {
    // Up the line of ancestors to the one the shell started (or the highest still in the group).
    long top = pid;
    const GroupMember* top_member = &member;
    for (std::size_t steps = 0; top_member->parent != group && steps < members.size(); ++steps) {
      auto parent = members.find(top_member->parent);
      if (parent == members.end()) break;
      top = parent->first;
      top_member = &parent->second;
    }
    if (!started_after(top, *top_member, start)) continue;
    const bool forking = platform::catches_signal(static_cast<pid_t>(pid), trap_a) &&
                         platform::catches_signal(static_cast<pid_t>(pid), trap_b);
    programs.push_back({static_cast<pid_t>(pid), forking, !shell_program.empty() && program_of(pid) == shell_program});
  }
  return programs;
}

}  // namespace tw::terminal
