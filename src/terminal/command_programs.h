// Which processes run the command a session's shell was sent last: every process the command
// started, found by descent, whatever process group it moved to and whether or not its parent
// has ended; told from the shell itself and from the background jobs of earlier commands by when
// each started against the command's start, and by parentage, never by what a process does with
// signals.
//
// Every process of the shell's session descends from the shell: up its parents to the shell, or,
// where a parent on the way has ended, to the process this application adopted in that parent's
// place (the application is a child subreaper, platform/adopted_orphans.h). A program that left
// the session (setsid) is outside it, and so is everything it starts: it is never signalled, only
// told of.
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

// One process, told from a later one that took its id by when it started.
struct ProgramId {
  pid_t pid = -1;
  std::uint64_t start_tick = 0;
};

struct CommandProgram {
  ProgramId id;
  // A fresh fork of the shell that still has the shell's traps (a pipeline's program before
  // it resets its signals and starts the program): a signal caught there is lost.
  bool forking = false;
  // Runs the shell's own program: a subshell, a fork not yet become its program, a script.
  bool shell = false;
};

struct CommandPrograms {
  // In the shell's session: the ones a stop signals.
  std::vector<CommandProgram> inside;
  // A program the command started (the shell itself, or one of `inside`, is its parent) has left
  // the shell's session: no stop reaches it, nor the end of the session.
  bool left_session = false;
};

// The processes of the session of the shell `shell` that run the command started at `start`:
// every live one but the shell whose line of ancestors in the session, below the shell, begins
// with a process started after `start`. `trap_a` and `trap_b` are two signals the shell catches
// and its programs do not.
CommandPrograms command_programs(pid_t shell, const CommandStart& start, int trap_a, int trap_b);

// Every live process of the session of the shell `shell` but the shell: all it started, by
// every command, that has not left the session.
std::vector<ProgramId> session_programs(pid_t shell);

// Those of `programs` that still run (started when they did, not ended) and every process of the
// shell's session descended from one of them: what is left of a command once its shell has gone
// on, each still found whatever became of its parent.
std::vector<ProgramId> programs_descended_from(pid_t shell, const std::vector<ProgramId>& programs);

}  // namespace tw::terminal
