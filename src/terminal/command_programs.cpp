#include "terminal/command_programs.h"

#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/process_table.h"
#include "platform/shell_processes.h"

namespace tw::terminal {
namespace {

using platform::ProcessEntry;
using Members = std::unordered_map<long, ProcessEntry>;

std::uint64_t ticks_per_second() {
  static const long ticks = ::sysconf(_SC_CLK_TCK);
  return ticks > 0 ? static_cast<std::uint64_t>(ticks) : 100;
}

// Whether the process started after the command did.
bool started_after(const ProcessEntry& process, const CommandStart& start) {
  if (process.start_tick != start.tick) return process.start_tick > start.tick;
  return start.last_pid < 0 || process.pid > start.last_pid;
}

// The program the process `pid` runs; empty when it cannot be read (it has ended).
std::string program_of(long pid) {
  std::error_code failure;
  auto path = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", failure);
  return failure ? std::string() : path.string();
}

// The live processes of the session led by `shell`, but the shell.
Members session_members(pid_t shell, const std::vector<ProcessEntry>& processes) {
  Members members;
  for (const ProcessEntry& process : processes)
    if (process.session == shell && process.pid != shell && !process.ended()) members.emplace(process.pid, process);
  return members;
}

// Up the line of ancestors of `member` in the session, towards the shell, while `go_on` says so
// of the one reached: the last one reached. The line ends below the shell, or at a process whose
// parent is outside the session (the orphan this application adopted in an ended parent's place).
template <typename GoOn>
const ProcessEntry& climb(const Members& members, pid_t shell, const ProcessEntry& member, GoOn go_on) {
  const ProcessEntry* at = &member;
  for (std::size_t steps = 0; go_on(*at) && at->parent != shell && steps < members.size(); ++steps) {
    auto parent = members.find(at->parent);
    if (parent == members.end()) break;
    at = &parent->second;
  }
  return *at;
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

CommandPrograms command_programs(pid_t shell, const CommandStart& start, int trap_a, int trap_b) {
  const std::vector<ProcessEntry> processes = platform::list_processes();
  const Members members = session_members(shell, processes);
  const std::string shell_program = program_of(shell);
  CommandPrograms found;
  std::unordered_set<long> programs;
  for (const auto& [pid, member] : members) {
    // The top of its line: the program the shell started, or the highest one still in the line.
    const ProcessEntry& top = climb(members, shell, member, [](const ProcessEntry&) { return true; });
    if (!started_after(top, start)) continue;
    const bool forking = platform::catches_signal(static_cast<pid_t>(pid), trap_a) &&
                         platform::catches_signal(static_cast<pid_t>(pid), trap_b);
    found.inside.push_back({{static_cast<pid_t>(pid), member.start_tick},
                            forking,
                            !shell_program.empty() && program_of(pid) == shell_program});
    programs.insert(pid);
  }
  for (const ProcessEntry& process : processes) {
    if (process.session == shell || process.ended()) continue;
    if (process.parent == shell ? started_after(process, start) : programs.count(process.parent) != 0) {
      found.left_session = true;
      break;
    }
  }
  return found;
}

std::vector<ProgramId> session_programs(pid_t shell) {
  std::vector<ProgramId> programs;
  for (const auto& [pid, member] : session_members(shell, platform::list_processes()))
    programs.push_back({static_cast<pid_t>(pid), member.start_tick});
  return programs;
}

std::vector<ProgramId> programs_descended_from(pid_t shell, const std::vector<ProgramId>& programs) {
  const Members members = session_members(shell, platform::list_processes());
  std::unordered_set<long> roots;
  for (const ProgramId& program : programs) {
    auto member = members.find(program.pid);
    if (member != members.end() && member->second.start_tick == program.start_tick) roots.insert(program.pid);
  }
  std::vector<ProgramId> found;
  if (roots.empty()) return found;
  const auto not_a_root = [&](const ProcessEntry& at) { return roots.count(at.pid) == 0; };
  for (const auto& [pid, member] : members)
    if (!not_a_root(climb(members, shell, member, not_a_root)))
      found.push_back({static_cast<pid_t>(pid), member.start_tick});
  return found;
}

}  // namespace tw::terminal
