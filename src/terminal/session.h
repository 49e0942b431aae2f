// One terminal session: a long-running shell on pipes, the read ends of its output that the
// waiting command polls, and the numbers that make each command's markers unique.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "terminal/command_programs.h"
#include "terminal/shell_output.h"
#include "terminal/shells.h"

namespace tw::terminal {

// How long a command's programs may go on after an interrupt, then after SIGTERM.
inline constexpr std::chrono::seconds kStopBound{3};
// The lines a forced stop adds to its command's output.
inline constexpr std::string_view kTerminatedNote =
    "\n[El programa no atendió la interrupción: se le pidió terminar.]\n";
inline constexpr std::string_view kKilledNote =
    "\n[El programa no atendió la interrupción ni la orden de terminar: se cerró a la fuerza.]\n";
// The environment variable every program of a session carries from its shell, with a value of
// the session's own: what the application adopts in the place of a program of the session that
// ended is told by it (command_programs.h).
inline constexpr std::string_view kSessionMarkVariable = "TARNWICK_TERMINAL_SESSION";

// What is said of the programs of a command left running outside the terminal's session
// (command_programs.h: programs_outside), each named with its process number: neither the end of
// the session nor a later stop reaches them. A line of the command's output after a stop, and the
// end of the answer when the session is closed while the command runs. Empty when there are none.
std::string left_outside_sentence(const std::vector<OutsideProgram>& programs);

class TerminalSession;

// A session's turn to run a command, from before it is sent until its answer is taken: two
// commands sent at once would each read the other's output. Given back when let go.
class CommandTurn {
 public:
  CommandTurn() = default;
  CommandTurn(CommandTurn&& other) noexcept : session_(std::exchange(other.session_, nullptr)) {}
  CommandTurn& operator=(CommandTurn&& other) noexcept;
  CommandTurn(const CommandTurn&) = delete;
  CommandTurn& operator=(const CommandTurn&) = delete;
  ~CommandTurn() { give_back(); }
  explicit operator bool() const { return session_ != nullptr; }
  void give_back();

 private:
  friend class TerminalSession;
  explicit CommandTurn(TerminalSession* session) : session_(session) {}
  TerminalSession* session_ = nullptr;
};

class TerminalSession : public std::enable_shared_from_this<TerminalSession> {
 public:
  // Starts `shell` in `cwd`.
  static Result<std::shared_ptr<TerminalSession>> start(const DiscoveredShell& shell, const std::string& cwd);

  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  // Ends the shell and everything it started, and closes the pipes.
  ~TerminalSession();

  // Writes to the shell's input, `once` before `bytes` when nothing was written yet; 0, or
  // the errno of a failed write, after which the shell has been ended. Writes of concurrent
  // callers never interleave.
  int write(std::string_view bytes, std::string_view once = {});
  // Kills the shell and everything of its session, whatever process group it moved to and
  // whether or not its parent has ended, and reaps the shell; later calls do nothing.
  void end_shell();
  // Stops the command the shell runs, as Ctrl+C does in a terminal, and never waits: a
  // thread of its own sends SIGINT to the command's programs (see command_programs: every
  // process the command started, whatever process group it moved to; not the shell, nor the
  // background jobs of earlier commands) and a stop signal to the shell (see kStopSignal),
  // which ends the command once its program has, with that program's status. Programs of the
  // command still running kStopBound later get SIGTERM, and the command's output gets a line
  // saying so; after another bound SIGKILL ends every one of them still running and what they
  // started since, whatever they do with signals, also once the command has been answered
  // because the program the shell waited for ended at SIGTERM. Pressing again sends the
  // interrupt again. A command sent meanwhile, or the background jobs of one the interrupt
  // ended, are never touched. A program the shell started for the command is reached whatever
  // session it made; what left the command's sessions is out of reach, and the output names what
  // of it still runs once the command ends. False, sending nothing, when the shell has ended or no
  // command was sent to it yet; a stop under way never makes a press wait or lose it.
  bool interrupt();
  // The lines the last stop left for its command's output (a forced stop's, the programs of the
  // command still running out of its reach), once; empty when none.
  std::string take_stop_note();
  // The programs of the command that runs now left running outside the session
  // (command_programs.h: programs_outside).
  std::vector<OutsideProgram> programs_left_outside();

  // The turn to run the next command: waits for the command that has it to be answered, or,
  // without `wait`, answers an empty turn when another command has it.
  CommandTurn take_turn(bool wait);

  ShellOutput& output() { return *output_; }
  // The next command's sequence number, taken just before it is written: it starts now.
  std::uint64_t take_sequence();
  // The command `sequence` has ended (its status came back): a stop under way leaves it.
  void command_answered(std::uint64_t sequence);
  // Random text, fixed for the session, that command markers carry so that no output can
  // be mistaken for a marker.
  const std::string& token() const { return token_; }

 private:
  friend class CommandTurn;
  TerminalSession() = default;
  // The stop of `command` (the sequence number the next command will take), on a thread of
  // its own: the interrupt, then, when `escalate`, the forced stop.
  static void stop_command(const std::weak_ptr<TerminalSession>& weak, std::uint64_t command, bool escalate);
  // Sends `signal` to the programs of `command` while it runs (the last one sent, not yet
  // answered), and to those of `reached` that still run and every process descended from them
  // even once it does not, each held still until every one has it (SIGKILL included: none
  // outlives another), and with `to_shell` the shell its stop signal; the programs signalled.
  // `note`, when given and a program of the running command is there, becomes the command's
  // stop note before any signal goes.
  std::vector<ProgramId> signal_command(std::uint64_t command, int signal, bool to_shell, std::string_view note = {},
                                        const std::vector<ProgramId>& reached = {});
  // When `command` (the sequence number the next command will take) started; none once a
  // newer one was sent.
  CommandStart start_of(std::uint64_t command);

  std::mutex turn_mutex_;
  std::condition_variable turn_given_back_;
  bool turn_taken_ = false;
  std::mutex input_mutex_;
  int input_ = -1;
  bool written_ = false;
  std::atomic<bool> definitions_sent_{false};
  std::mutex process_mutex_;
  std::atomic<pid_t> pid_{-1};  // changed under process_mutex_ only
  std::unique_ptr<ShellOutput> output_;
  // Taking a sequence number waits for a signal being sent to the command before it.
  std::mutex sequence_mutex_;
  std::atomic<std::uint64_t> next_sequence_{1};
  CommandStart command_start_;  // of the last command sent, under sequence_mutex_
  // The last command whose status came back (as the sequence number the next one takes).
  std::atomic<std::uint64_t> answered_command_{0};
  std::string token_;
  // The command (the sequence number the next one will take) whose stop is under way.
  std::atomic<std::uint64_t> stopping_command_{0};
  // The command a stop is about to send the interrupt to; 0 when none is.
  std::atomic<std::uint64_t> waiting_stop_{0};
  std::mutex note_mutex_;
  std::string stop_note_;
  bool stopped_ = false;                 // a stop reached the command: what it left outside is named
  std::uint64_t stop_note_command_ = 0;  // the command the two are for
  std::string mark_;                     // kSessionMarkVariable=value, in the shell's environment
};

}  // namespace tw::terminal
