// Which processes of a session's shell group run the command it was sent last: told from the
// shell itself and from the background jobs of earlier commands by when each started against
// the command's start, and by parentage, never by what a process does with signals.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace tw::terminal {

// The moment a command was sent, as the system counts process starts: the clock tick since
// boot (/proc/PID/stat's start time) and the last process id handed out then. A process of
// the same tick is later when its id is higher.
struct CommandStart {
  std::uint64_t tick = 0;
  long last_pid = -1;  // -1: unknown, and a process of the same tick counts as later
};

// Now, taken just before a command is written to its shell.
CommandStart command_start_now();

struct CommandProgram {
  pid_t pid = -1;
  // A fresh fork of the shell that still has the shell's traps (a pipeline's program before
  // it resets its signals and starts the program): a signal caught there is lost.
  bool forking = false;
  // Runs the shell's own program: a subshell, a fork not yet become its program, a script.
  bool shell = false;
};

// The processes of group `group`, led by the shell `group`, that run the command started at
// `start`: every live one but the shell whose line of ancestors below the shell begins with a
// process started after `start`. A process whose parent has left the group is judged by the
// highest ancestor still in it. `trap_a` and `trap_b` are two signals the shell catches and its programs do not.
std::vector<CommandProgram> command_programs(pid_t group, const CommandStart& start, int trap_a, int trap_b);

}  // namespace tw::terminal
