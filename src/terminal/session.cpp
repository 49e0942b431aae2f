#include "terminal/session.h"

#include <signal.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/adopted_orphans.h"
#include "platform/process_table.h"
#include "platform/shell_processes.h"
#include "terminal/command_programs.h"
#include "terminal/protocol.h"

namespace tw::terminal {
namespace {

std::string random_token() {
  unsigned char bytes[8] = {};
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < sizeof bytes) {
    std::random_device device;
    for (auto& byte : bytes) byte = static_cast<unsigned char>(device());
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : bytes) {
    token += kHex[byte >> 4];
    token += kHex[byte & 0xF];
  }
  return token;
}

// Whether the shell `pid` sits waiting for its children ("do_wait" in /proc/PID/wchan): it
// has then started every program of a pipeline it runs.
bool shell_waits(pid_t pid) {
  std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
  std::string where;
  return std::getline(wchan, where) && where.find("wait") != std::string::npos;
}

// Whether the shell and every shell of the command (a subshell, a fork of it that has not yet
// become its program) sit waiting for their children: each has then started the programs it
// runs at this point of the command.
bool shells_wait(pid_t shell, const CommandStart& start) {
  if (!shell_waits(shell)) return false;
  for (const auto& program : command_programs(shell, start, kStopSignal, kStopAfterProgramSignal).inside)
    if (program.shell && !shell_waits(program.id.pid)) return false;
  return true;
}

// Lets the shells of the command finish starting their programs (a pipeline is started one
// program after another): a program started after the interrupt was sent would run on, and
// its status, not the interrupt's, would end the command. Bash's subshell, interrupted after
// it set its signals and before it started its program, only notes the interrupt, and then
// waits for that program. A loop of built-ins never waits, so the pause is bounded.
void let_the_shells_start_their_programs(pid_t shell, const CommandStart& start) {
  for (int i = 0; i < 100 && !shells_wait(shell, start); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool any_forking(const std::vector<CommandProgram>& programs) {
  for (const auto& program : programs)
    if (program.forking) return true;
  return false;
}

// Lets each program the shell has just forked set its signals as the program it becomes
// needs them: until then it catches an interrupt with the shell's trap, which it then drops
// (a pipeline's reader would go on, read the end of its input and end well). A program that
// catches both of the shell's stop signals itself keeps the pause bounded.
void let_the_programs_leave_the_shells_traps(pid_t shell, const CommandStart& start) {
  for (int i = 0; i < 250 && any_forking(command_programs(shell, start, kStopSignal, kStopAfterProgramSignal).inside);
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Whether the process is held still by a stop signal, or has ended.
bool held_or_gone(const ProgramId& program) {
  const auto process = platform::read_process(program.pid);
  return !process || process->start_tick != program.start_tick || process->held() || process->ended();
}

// Holds still every process `list` finds and answers them: the processes found are stopped,
// and once they have stopped (a fork one of them was making has then made its child) `list` is
// asked again, until it finds none that is not held. A process held still starts nothing and
// sees no other end. A process in an uninterruptible wait stops only once it leaves it: the
// wait for it is bounded.
template <typename List>
std::vector<ProgramId> hold(List list) {
  const auto in = [](const std::vector<ProgramId>& programs, const ProgramId& program) {
    return std::any_of(programs.begin(), programs.end(), [&](const ProgramId& one) { return one.pid == program.pid; });
  };
  std::vector<ProgramId> held;
  for (int round = 0; round < 20; ++round) {
    std::vector<ProgramId> found;
    for (const ProgramId& program : list())
      if (!in(held, program) && !in(found, program)) found.push_back(program);
    if (found.empty()) break;
    for (const ProgramId& program : found) ::kill(program.pid, SIGSTOP);
    held.insert(held.end(), found.begin(), found.end());
    for (int i = 0; i < 100 && !std::all_of(found.begin(), found.end(), held_or_gone); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return held;
}

std::vector<ProgramId> ids_of(const std::vector<CommandProgram>& programs) {
  std::vector<ProgramId> ids;
  for (const CommandProgram& program : programs) ids.push_back(program.id);
  return ids;
}

}  // namespace

Result<std::shared_ptr<TerminalSession>> TerminalSession::start(const DiscoveredShell& shell, const std::string& cwd) {
  // A program whose parent ends comes to this process, and is still found by descent from the
  // shell (command_programs.h).
  platform::adopt_orphans();
  std::shared_ptr<TerminalSession> session(new TerminalSession());
  session->mark_ = std::string(kSessionMarkVariable) + "=" + random_token();
  std::string failure;
  auto process = platform::start_shell_process(shell.path, shell.args, cwd, {session->mark_}, failure);
  if (!process) return Err(ErrKind::Other, "No se pudo iniciar " + shell.label + ": " + failure);

  session->input_ = process->input;
  session->pid_ = process->pid;
  session->output_ = std::make_unique<ShellOutput>(process->output);
  session->token_ = random_token();
  return session;
}

CommandTurn& CommandTurn::operator=(CommandTurn&& other) noexcept {
  if (this != &other) {
    give_back();
    session_ = std::exchange(other.session_, nullptr);
  }
  return *this;
}

void CommandTurn::give_back() {
  TerminalSession* session = std::exchange(session_, nullptr);
  if (session == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(session->turn_mutex_);
    session->turn_taken_ = false;
  }
  session->turn_given_back_.notify_one();
}

CommandTurn TerminalSession::take_turn(bool wait) {
  std::unique_lock<std::mutex> lock(turn_mutex_);
  if (turn_taken_ && !wait) return CommandTurn();
  turn_given_back_.wait(lock, [this] { return !turn_taken_; });
  turn_taken_ = true;
  return CommandTurn(this);
}

TerminalSession::~TerminalSession() {
  end_shell();
  if (input_ >= 0) ::close(input_);
}

int TerminalSession::write(std::string_view bytes, std::string_view once) {
  std::lock_guard<std::mutex> lock(input_mutex_);
  std::string joined;
  if (!written_ && !once.empty()) {
    joined.append(once).append(bytes);
    bytes = joined;
  }
  written_ = true;
  if (!once.empty()) definitions_sent_.store(true);
  int failure = input_ < 0 ? EPIPE : platform::write_to_pipe(input_, bytes);
  if (failure != 0) end_shell();
  return failure;
}

void TerminalSession::end_shell() {
  std::lock_guard<std::mutex> lock(process_mutex_);
  const pid_t shell = pid_.exchange(-1);
  if (shell <= 0) return;
  // The shell and everything of its session held still first, so that none starts a program
  // meanwhile (into a process group of its own), then killed.
  ::kill(shell, SIGSTOP);
  for (const ProgramId& program : hold([shell] { return session_programs(shell); })) ::kill(program.pid, SIGKILL);
  platform::end_process_group(shell);
}

std::uint64_t TerminalSession::take_sequence() {
  std::lock_guard<std::mutex> lock(sequence_mutex_);
  command_start_ = command_start_now();
  return next_sequence_.fetch_add(1);
}

void TerminalSession::command_answered(std::uint64_t sequence) { answered_command_.store(sequence + 1); }

CommandStart TerminalSession::start_of(std::uint64_t command) {
  std::lock_guard<std::mutex> lock(sequence_mutex_);
  return next_sequence_.load() == command ? command_start_ : CommandStart{};
}

bool TerminalSession::interrupt() {
  // Never waits on a stop under way (it holds the process lock while it reads /proc): a press
  // that came meanwhile would be lost.
  if (pid_.load() <= 0) return false;
  // Until the definitions come with the first command, nothing runs and nothing is trapped.
  if (!definitions_sent_.load()) return false;
  const std::uint64_t command = next_sequence_.load();
  // One escalation per command: pressing again while it waits sends the interrupt again only.
  const bool escalate = stopping_command_.exchange(command) != command;
  // A stop of this command that has not sent its interrupt yet sends it for this press too.
  if (waiting_stop_.exchange(command) == command && !escalate) return true;
  std::weak_ptr<TerminalSession> weak = weak_from_this();
  try {
    // Finding the command's programs reads /proc: not where the call arrives.
    std::thread([weak, command, escalate] { stop_command(weak, command, escalate); }).detach();
  } catch (const std::system_error&) {
    waiting_stop_.store(0);
    return false;
  }
  return true;
}

void TerminalSession::stop_command(const std::weak_ptr<TerminalSession>& weak, std::uint64_t command, bool escalate) {
  {
    auto session = weak.lock();
    if (session == nullptr) return;
    const pid_t shell = session->pid_.load();
    if (shell > 0) {
      const CommandStart start = session->start_of(command);
      let_the_shells_start_their_programs(shell, start);
      let_the_programs_leave_the_shells_traps(shell, start);
    }
    // From here a press needs an interrupt of its own.
    std::uint64_t waiting = command;
    session->waiting_stop_.compare_exchange_strong(waiting, 0);
    (void)session->signal_command(command, SIGINT, true);
  }
  if (!escalate) return;
  const std::pair<int, std::string_view> steps[] = {{SIGTERM, kTerminatedNote}, {SIGKILL, kKilledNote}};
  // What the terminate step reached: the kill step ends what of it still runs, also once the
  // command has been answered (the program the shell waited for ended at SIGTERM, and left
  // programs of its own that ignore it).
  std::vector<ProgramId> reached;
  for (const auto& [signal, note] : steps) {
    std::this_thread::sleep_for(kStopBound);
    auto session = weak.lock();
    // The shell has ended, or nothing of this command is left to stop: the interrupt ended it
    // (what is left is its background jobs), or a newer command runs.
    if (session == nullptr) return;
    reached = session->signal_command(command, signal, false, note, reached);
    if (reached.empty()) return;
  }
}

std::vector<ProgramId> TerminalSession::signal_command(std::uint64_t command, int signal, bool to_shell,
                                                       std::string_view note, const std::vector<ProgramId>& reached) {
  // The shell is reaped under this lock: while it is held the session's id may not be freed, and
  // no signal can reach another process.
  std::lock_guard<std::mutex> lock(process_mutex_);
  const pid_t shell = pid_.load();
  if (shell <= 0) return {};
  const CommandStart start = start_of(command);
  // A shell whose command reset the stop's traps would be ended by their signals.
  const bool shell_traps = to_shell && platform::catches_signal(shell, kStopSignal) &&
                           platform::catches_signal(shell, kStopAfterProgramSignal);
  std::lock_guard<std::mutex> sending(sequence_mutex_);
  // Once the command has ended, what of it is left is its background jobs; only what a forced
  // stop already reached is still followed.
  const bool running = next_sequence_.load() == command && answered_command_.load() != command;
  if (!running && reached.empty()) return {};
  // The programs get the signal together, as a terminal's group does: each is held still until
  // all have it pending, so none can end by itself first (a pipeline's reader at the end of its
  // input, a subshell that goes on to its next command once its child is interrupted, a shell
  // script whose program was killed before it).
  const std::vector<ProgramId> programs = hold([&] {
    std::vector<ProgramId> found = programs_descended_from(shell, reached);
    if (running)
      for (const ProgramId& program :
           ids_of(command_programs(shell, start, kStopSignal, kStopAfterProgramSignal).inside))
        found.push_back(program);
    return found;
  });
  // The lines are the command's before its programs can end, so they are there when its output is.
  if (running) {
    std::lock_guard<std::mutex> noting(note_mutex_);
    if (stop_note_command_ != command) {
      stop_note_.clear();
      stop_note_command_ = command;
    }
    if (!programs.empty() && !note.empty()) stop_note_ = note;
    stopped_ = true;
  }
  // The shell before the programs go on: a program that ends at once must find the shell's stop
  // already pending, or the shell could go on to the command's next built-in before it came.
  if (running && shell_traps) ::kill(shell, programs.empty() ? kStopSignal : kStopAfterProgramSignal);
  for (const ProgramId& program : programs) ::kill(program.pid, signal);
  for (const ProgramId& program : programs) ::kill(program.pid, SIGCONT);
  return programs;
}

std::string TerminalSession::take_stop_note() {
  std::string note;
  bool stopped = false;
  {
    std::lock_guard<std::mutex> lock(note_mutex_);
    note = std::exchange(stop_note_, std::string());
    stopped = std::exchange(stopped_, false);
    // Only the command still the last one sent takes them.
    if (stop_note_command_ != next_sequence_.load()) return std::string();
  }
  // What the stop could not reach, and still runs now that the command has ended.
  if (stopped)
    if (const std::string left = left_outside_sentence(programs_left_outside()); !left.empty())
      note.append("\n[").append(left).append("]\n");
  return note;
}

std::vector<OutsideProgram> TerminalSession::programs_left_outside() {
  std::lock_guard<std::mutex> lock(process_mutex_);
  const pid_t shell = pid_.load();
  if (shell <= 0) return {};
  return programs_outside(shell, start_of(next_sequence_.load()), mark_);
}

std::string left_outside_sentence(const std::vector<OutsideProgram>& programs) {
  constexpr std::size_t kNamed = 5;
  if (programs.empty()) return {};
  std::string names;
  const std::size_t shown = std::min(programs.size(), kNamed);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) names += i + 1 == shown && programs.size() == shown ? " y " : ", ";
    names += "«" + programs[i].name + "» (proceso " + std::to_string(programs[i].id.pid) + ")";
  }
  if (programs.size() > shown) names += " y " + std::to_string(programs.size() - shown) + " más";
  if (programs.size() == 1)
    return "Un programa del comando salió de la sesión del terminal (setsid) y sigue en marcha: " + names + ".";
  return "Programas del comando salieron de la sesión del terminal (setsid) y siguen en marcha: " + names + ".";
}

}  // namespace tw::terminal
