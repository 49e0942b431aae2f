// Which processes run the command a session's shell was sent last: every process the command
// started, found by descent, whatever process group it moved to and whether or not its parent
// has ended; told from the shell itself and from the background jobs of earlier commands by when
// each started against the command's start, and by parentage, never by what a process does with
// signals.
//
// Every process of the shell's session descends from the shell: up its parents to the shell, or,
// where a parent on the way has ended, to the process this application adopted in that parent's
// place (the application is a child subreaper, platform/adopted_orphans.h). A program the shell
// itself started for the command is the command's own whatever session it made (setsid), and so
// is everything of that session: the shell waits for it as for any other. A program that leaves
// the session in turn (a daemon that forks and calls setsid()) is out of the command's reach, and
// so is everything it starts: it is never signalled, only named.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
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
  // In the shell's session, or in a session a program the shell started for the command made:
  // the ones a stop signals.
  std::vector<CommandProgram> inside;
};

// The processes that run the command started at `start` in the shell `shell`: every live one but
// the shell, in its session, whose line of ancestors in the session, below the shell, begins with
// a process started after `start`; and every live one of a session that a child of the shell
// started after `start` made. `trap_a` and `trap_b` are two signals the shell catches and its
// programs do not.
CommandPrograms command_programs(pid_t shell, const CommandStart& start, int trap_a, int trap_b);

// Every live process of the session of the shell `shell` but the shell: all it started, by
// every command, that has not left the session.
std::vector<ProgramId> session_programs(pid_t shell);

// Those of `programs` that still run (started when they did, not ended) and every process
// descended from one of them in the shell's session or in the session of one of them: what is
// left of a command once its shell has gone on, each still found whatever became of its parent.
std::vector<ProgramId> programs_descended_from(pid_t shell, const std::vector<ProgramId>& programs);

// A program of a command left running outside the shell's session, as the answer names it.
struct OutsideProgram {
  ProgramId id;
  std::string name;  // the name the system shows for it ("sleep")
};

// The programs of the command started at `start` that run outside the shell's session and are
// not on their way out (a signal a stop sent them still pending, or exiting): the command's own
// programs in a session of their own that a stop did not end, what left the command's sessions
// while its parent was one of the command's programs, and what this application adopted in the
// place of such a parent that has ended, told by the mark `mark` ("NAME=value") every program of
// the shell's session carries in its environment and by its start after `start`. Only the first
// of each line is named: what it started in turn goes with it. An earlier command's background
// job that leaves the session after `start` and whose parent has ended is taken for one of the
// command's: nothing tells them apart then.
std::vector<OutsideProgram> programs_outside(pid_t shell, const CommandStart& start, std::string_view mark);

}  // namespace tw::terminal
