#include "terminal/command_programs.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/process_marks.h"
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

// The live processes of the session led by `shell`, but the shell, and those of the sessions
// `sessions` holds.
Members session_members(pid_t shell, const std::vector<ProcessEntry>& processes,
                        const std::unordered_set<long>& sessions = {}) {
  Members members;
  for (const ProcessEntry& process : processes)
    if ((process.session == shell || sessions.count(process.session) != 0) && process.pid != shell && !process.ended())
      members.emplace(process.pid, process);
  return members;
}

// The sessions the shell's programs for the command started at `start` made (setsid): each one
// a child of the shell's that started after the command did leads, or is in.
std::unordered_set<long> commands_own_sessions(pid_t shell, const CommandStart& start,
                                               const std::vector<ProcessEntry>& processes) {
  std::unordered_set<long> sessions;
  for (const ProcessEntry& process : processes)
    if (process.parent == shell && process.session != shell && !process.ended() && started_after(process, start))
      sessions.insert(process.session);
  return sessions;
}

// Up the line of ancestors of `member` among the members, towards the shell, while `go_on` says
// so of the one reached: the last one reached. The line ends below the shell, or at a process
// whose parent is not a member (the orphan this application adopted in an ended parent's place).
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

// Whether the process is on its way out: exiting, or with a signal of a stop still to take.
bool on_its_way_out(const ProcessEntry& process) {
  constexpr std::uint64_t kStopSignals =
      (std::uint64_t{1} << (SIGINT - 1)) | (std::uint64_t{1} << (SIGTERM - 1)) | (std::uint64_t{1} << (SIGKILL - 1));
  return process.ended() || process.exiting || (platform::pending_signals(process.pid) & kStopSignals) != 0;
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
  const Members members = session_members(shell, processes, commands_own_sessions(shell, start, processes));
  const std::string shell_program = program_of(shell);
  CommandPrograms found;
  for (const auto& [pid, member] : members) {
    // The top of its line: the program the shell started, or the highest one still in the line.
    // Every line of a session the command made begins with a program started after it.
    const ProcessEntry& top = climb(members, shell, member, [](const ProcessEntry&) { return true; });
    if (member.session == shell && !started_after(top, start)) continue;
    const bool forking = platform::catches_signal(static_cast<pid_t>(pid), trap_a) &&
                         platform::catches_signal(static_cast<pid_t>(pid), trap_b);
    found.inside.push_back({{static_cast<pid_t>(pid), member.start_tick},
                            forking,
                            !shell_program.empty() && program_of(pid) == shell_program});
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
  const std::vector<ProcessEntry> processes = platform::list_processes();
  std::unordered_set<long> sessions;
  std::unordered_set<long> roots;
  for (const ProcessEntry& process : processes)
    for (const ProgramId& program : programs)
      if (process.pid == program.pid && process.start_tick == program.start_tick && !process.ended()) {
        roots.insert(process.pid);
        sessions.insert(process.session);
      }
  const Members members = session_members(shell, processes, sessions);
  std::vector<ProgramId> found;
  if (roots.empty()) return found;
  const auto not_a_root = [&](const ProcessEntry& at) { return roots.count(at.pid) == 0; };
  for (const auto& [pid, member] : members)
    if (!not_a_root(climb(members, shell, member, not_a_root)))
      found.push_back({static_cast<pid_t>(pid), member.start_tick});
  return found;
}

std::vector<OutsideProgram> programs_outside(pid_t shell, const CommandStart& start, std::string_view mark) {
  const std::vector<ProcessEntry> processes = platform::list_processes();
  const std::unordered_set<long> own_sessions = commands_own_sessions(shell, start, processes);
  const Members members = session_members(shell, processes, own_sessions);
  // The command's programs, in the shell's session or in one it made.
  std::unordered_set<long> command;
  for (const auto& [pid, member] : members)
    if (member.session != shell ||
        started_after(climb(members, shell, member, [](const ProcessEntry&) { return true; }), start))
      command.insert(pid);
  const pid_t application = ::getpid();
  // What is outside the shell's session and the command's: below one of the command's programs
  // or one found so far, or adopted here in the place of such a parent (it carries the session's
  // mark and started after the command).
  Members outside;
  for (bool grew = true; grew;) {
    grew = false;
    for (const ProcessEntry& process : processes) {
      if (process.ended() || process.session == shell || members.count(process.pid) != 0 ||
          outside.count(process.pid) != 0)
        continue;
      const bool below = command.count(process.parent) != 0 || outside.count(process.parent) != 0;
      const bool adopted =
          process.parent == application && started_after(process, start) && platform::carries_mark(process.pid, mark);
      if (!below && !adopted) continue;
      outside.emplace(process.pid, process);
      grew = true;
    }
  }
  // The command's own in a session of their own still running, and all that left.
  Members running;
  for (const auto& [pid, member] : members)
    if (member.session != shell) running.emplace(pid, member);
  running.insert(outside.begin(), outside.end());
  std::erase_if(running, [](const auto& entry) { return on_its_way_out(entry.second); });
  std::vector<OutsideProgram> named;
  for (const auto& [pid, process] : running)
    if (running.count(process.parent) == 0)
      named.push_back({{static_cast<pid_t>(pid), process.start_tick}, platform::process_name(static_cast<pid_t>(pid))});
  std::sort(named.begin(), named.end(),
            [](const OutsideProgram& a, const OutsideProgram& b) { return a.id.pid < b.id.pid; });
  return named;
}

}  // namespace tw::terminal
