// Starting, running commands in and closing the sessions of the terminal store.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "terminal/command_result.h"
#include "terminal/session_store.h"
#include "terminal/shells.h"

namespace tw::terminal {

// How long a command may go without printing anything before its shell is ended.
inline constexpr std::chrono::milliseconds kCommandWait = std::chrono::seconds(120);

// Starts a session in the folder `repo_path` with the shell of id `shell_id` (none or blank:
// the first of `shells`) and registers it; answers {sessionId, prompt, cwd, shellId,
// shellLabel}.
Result<Json> start_terminal_session(TerminalSessionStore& store, const std::string& repo_path,
                                    const std::optional<std::string>& shell_id,
                                    const std::vector<DiscoveredShell>& shells);

// Runs one command line in a session's shell and answers what it printed, its exit status
// and the shell's folder afterwards. `wait` bounds each wait for more output. The commands of
// a session run one at a time: a call waits until the one before it is answered.
Result<TerminalCommandResult> execute_terminal_command(TerminalSessionStore& store, const std::string& session_id,
                                                       const std::string& command,
                                                       std::chrono::milliseconds wait = kCommandWait);

// A command line sent to a session's shell, whose output is still being collected.
struct RunningCommand;

// The two halves of execute_terminal_command, for a caller that must not wait long where the
// call arrives. `send_terminal_command` sends the command; it never blocks when `small_only`
// is set, answering null (nothing sent) for a command too long to write without blocking, or
// while another command of the session runs.
Result<std::shared_ptr<RunningCommand>> send_terminal_command(TerminalSessionStore& store,
                                                              const std::string& session_id, const std::string& command,
                                                              bool small_only = false);
// The answer when the shell gives all of it within a fraction of a millisecond; null otherwise,
// and `collect_terminal_answer` then waits for the rest.
std::optional<TerminalCommandResult> quick_terminal_answer(RunningCommand& running);
Result<TerminalCommandResult> collect_terminal_answer(RunningCommand& running,
                                                      std::chrono::milliseconds wait = kCommandWait);

// Stops the command running in a session, as Ctrl+C does in a terminal (see
// TerminalSession::interrupt): its programs get the interrupt, those that go on are ended after
// a bound whatever they do with it, and the command is answered with its program's own status
// (130 for a program the interrupt ended, and for a command that ran none), the shell staying
// open for the next one. Never waits: safe where a call must not block. An unknown id, or a
// session with no command running, is not an error.
Status interrupt_terminal_command(TerminalSessionStore& store, const std::string& session_id);

// Removes the session and ends its shell; an unknown id is not an error.
Status close_terminal_session(TerminalSessionStore& store, const std::string& session_id);

}  // namespace tw::terminal
