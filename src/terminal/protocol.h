// The command wrapper written to a session's shell and the reading of what comes back: the
// command's output, then markers with the command's status and the shell's folder.
#pragma once

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/command_result.h"

namespace tw::terminal {

// The marker texts of one command: "__MOSSLANTERN_{session}_{token}_{sequence}" followed by
// "_CWD__", "_STATUS__" or "_END__".
struct CommandMarkers {
  std::string cwd;
  std::string status;
  std::string end;   // written after everything the command wrote
  std::string base;  // what the three begin with
};

CommandMarkers command_markers(std::string_view session_id, std::string_view token, std::uint64_t sequence);

// `text` as one single-quoted word of the POSIX shell language.
std::string shell_quote(std::string_view text);

// The shell function that prints a command's markers, given the command's sequence number and
// status: written to the shell once, before its first command, so that each command costs the
// shell little to read and run. The definitions first close the descriptor the shell's script
// came in on (see start_shell_process). The status, the end and
// the folder go out as one line, which a shell writes at once: the command waiting for them
// wakes once. Once the end and the folder's line end have come, everything has.
inline constexpr std::string_view kEndFunction = "__mosslantern_end";
// The function that runs the command held in kCommandVariable through `eval`, with kIdleFlag
// unset while it runs.
inline constexpr std::string_view kRunFunction = "__mosslantern_run";
inline constexpr std::string_view kCommandVariable = "__mosslantern_command";
// Set (empty) while no command runs, unset while one does. A trap ends the running state and
// takes the status in one assignment (which a shell runs whole before any trap): bash runs a
// trap that comes in while another one runs inside it, and that trap must find the command
// already ending, never take the status of the first trap's own built-ins.
inline constexpr std::string_view kIdleFlag = "__mosslantern_idle";
// The status the command is answered with, set as kRunFunction ends or by the trap that stops
// it, and read and cleared by kEndFunction, which passes it on whatever status the shell gives:
// dash, interrupted in a loop of built-ins, sometimes leaves the function with the loop's
// status (0) instead of the trap's `return 130`.
inline constexpr std::string_view kStoppedFlag = "__mosslantern_stopped";
// Set by the trap that ended the command, and cleared by that trap as it leaves kRunFunction:
// a trap run inside it leaves at most once, and none leaves between commands.
inline constexpr std::string_view kLeaveFlag = "__mosslantern_leave";
// The variable holding the shell's SIGINT trap. An interrupt that reaches the shell's whole
// process group (a program of the command may send one) ends the command's programs, which
// take the signal's default action; the trap makes the shell leave kRunFunction with status
// 130, ending a loop or a list at once, and go on to the markers. Between commands the trap
// does nothing: `return` outside a function would end dash. It leaves the innermost function
// only: in a command that calls a function it defined, what follows that call still runs.
inline constexpr std::string_view kStopAction = "__mosslantern_stop";
// The signals the session's stop sends the shell itself (its programs get SIGINT), each with a
// trap that kRunFunction sets again before every command: a user's `trap` of SIGINT, or of
// these, never takes the session's stop away for later commands. Like kStopAction, each
// leaves kRunFunction and does nothing between commands.
// kStopSignal, for a command that runs no program (a loop of built-ins): at once, status 130.
inline constexpr int kStopSignal = SIGUSR1;
inline constexpr std::string_view kStopNowAction = "__mosslantern_stop_now";
// kStopAfterProgramSignal: once the program that runs has ended (the shell runs a trap only
// then), with that program's own status: 130 for one the interrupt ended, 0 for one that took
// it and ended well, 143 for one that had to be terminated. A `wait` built-in it breaks into
// (the command waits for background jobs of its own) ends with 130, as the shell does when an
// interrupt breaks into it.
inline constexpr int kStopAfterProgramSignal = SIGUSR2;
inline constexpr std::string_view kStopAfterProgramAction = "__mosslantern_stop_after";
// The editor settings of every command the terminal runs, in a session or alone: an editor
// that fails at once, since none has a terminal to draw in.
inline constexpr std::string_view kNoEditorVariables[] = {"GIT_EDITOR", "GIT_SEQUENCE_EDITOR", "EDITOR", "VISUAL"};
inline constexpr std::string_view kNoEditorProgram = "false";

// Besides the functions and the trap, the definitions give the session an editor that fails
// (GIT_EDITOR, GIT_SEQUENCE_EDITOR, EDITOR, VISUAL set to `false`): no command can wait on an
// editor that has no terminal to draw in.
std::string posix_definitions(std::string_view session_id, std::string_view token);

// The line written to the shell for `command` (already trimmed). The command is stored quoted
// in kCommandVariable and runs through `eval` in kRunFunction, so that unbalanced quotes stay
// inside the command. The shell was started with its
// input from /dev/null and its standard error joined to its standard output: a command that
// reads input sees its end at once instead of swallowing the marker lines, and the markers,
// written last, follow all of its output through one pipe. The status passed on is the eval's.
std::string posix_wrapper(std::string_view command, std::uint64_t sequence);

// The command's status once the collected text holds the status line; none while it does
// not (only the first occurrence of the status marker is looked at).
std::optional<std::int32_t> status_in(std::string_view collected, const CommandMarkers& markers);

// Whether the end marker and the whole cwd line after it have arrived.
bool markers_complete(std::string_view collected, const CommandMarkers& markers);

// Splits collected text holding the status line into the command's output and the folder:
// the status and end lines are removed, and the cwd marker with its folder is cut out of the
// output (the line end after it stays).
void extract_output(std::string collected, const CommandMarkers& markers, TerminalCommandResult& result);

}  // namespace tw::terminal
