// Stopping what a session runs, on real shells (bash and dash): an interrupt ends the command
// and keeps the shell, and no command waits on an editor it cannot show.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <thread>

#include "../desktop/desktop_test_support.h"
#include "../support/eventually.h"
#include "../support/inherited_signals.h"
#include "platform/process_marks.h"
#include "session_fixture.h"
#include "terminal/session.h"
#include "terminal/sessions.h"

namespace tw::terminal {
namespace {

using namespace std::chrono_literals;

struct DispositionCase;

class TerminalStop : public TerminalSessionTest {
 protected:
  std::optional<TerminalCommandResult> stop_once_started(const std::string& id, const std::string& command,
                                                         bool from_a_busy_processor = false);
  void expect_stopped_as(const std::string& id, const DispositionCase& c);
  // Each case stopped in a session of its own, which runs its next command as before.
  void expect_each_stopped_and_the_shell_going_on(const std::vector<DispositionCase>& cases);
  pid_t shell_of(const std::string& id);
  // The mark every program of the session `id` carries in its environment ("NAME=value").
  std::string session_mark(const std::string& id);
};

// The first processor this process may run on.
int first_processor() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return 0;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) return cpu;
  return 0;
}

// Presses "Detener" from a thread of its own. With `from_a_busy_processor` the stop (a thread the
// press starts, which takes the pressing thread's priority and processors) runs at the lowest
// priority on first_processor() alone, as on a busy machine: a program of the command that runs
// there and wakes takes the processor from it at once, between two of its signals.
bool press_stop(TerminalSessionStore& store, const std::string& id, bool from_a_busy_processor) {
  bool pressed = false;
  std::thread presser([&] {
    if (from_a_busy_processor) {
      cpu_set_t one;
      CPU_ZERO(&one);
      CPU_SET(first_processor(), &one);
      EXPECT_EQ(::sched_setaffinity(0, sizeof(one), &one), 0);
      EXPECT_EQ(::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19), 0);
    }
    pressed = interrupt_terminal_command(store, id).ok();
  });
  presser.join();
  return pressed;
}

// Stops a command that makes the file "started" once its program runs, with one press, and
// answers what the command answered; none when it was still running long after the bounds of a
// forced stop (its session is then closed).
std::optional<TerminalCommandResult> TerminalStop::stop_once_started(const std::string& id, const std::string& command,
                                                                     bool from_a_busy_processor) {
  const std::string started = repo + "/started";
  std::filesystem::remove(started);
  auto running = std::async(std::launch::async, [&] { return run(id, command, 600s); });
  const bool ran = testsupport::eventually(
      [&] { return std::filesystem::exists(started) || running.wait_for(0s) == std::future_status::ready; });
  if (!ran || !std::filesystem::exists(started)) {
    ADD_FAILURE() << "the command never started: " << command;
    (void)close_terminal_session(store, id);
    return std::nullopt;
  }
  EXPECT_TRUE(press_stop(store, id, from_a_busy_processor));
  if (!testsupport::eventually([&] { return running.wait_for(10ms) == std::future_status::ready; })) {
    ADD_FAILURE() << "the stop did not end " << command;
    (void)close_terminal_session(store, id);
    running.wait();
    return std::nullopt;
  }
  auto stopped = running.get();
  if (!stopped.ok()) {
    ADD_FAILURE() << stopped.error();
    return std::nullopt;
  }
  return std::move(stopped).value();
}

struct StopCase {
  std::string name;
  // Makes "started" once it runs, with a built-in: a program that marked the start (touch)
  // and ended well as the interrupt came would end the command with its own status, 0.
  std::string command;
};

// In this order: bash once missed the interrupt of a loop of built-ins after it had waited
// for an interrupted child.
const std::vector<StopCase> kStopCases = {
    {"a program", ": > started; sleep 300; echo after"},
    {"a loop of built-ins", ": > started; while :; do :; done; echo after"},
    {"a loop of programs", ": > started; for i in 1 2 3; do sleep 300; done; echo after"},
    {"a pipeline", ": > started; sleep 300 | cat; echo after"},
    {"a subshell", ": > started; (sleep 300; echo inner); echo after"},
};

TEST_P(TerminalStop, AnInterruptEndsTheRunningCommandAndTheShellGoesOn) {
  const std::string id = start();
  // An interrupt with nothing running changes nothing, before the first command or after one.
  EXPECT_TRUE(interrupt_terminal_command(store, id).ok());
  for (const auto& c : kStopCases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(repo + "/started");
    auto running = std::async(std::launch::async, [&] { return run(id, c.command, 600s); });
    ASSERT_TRUE(testsupport::eventually([&] {
      return std::filesystem::exists(repo + "/started") || running.wait_for(0s) == std::future_status::ready;
    }));
    ASSERT_TRUE(std::filesystem::exists(repo + "/started")) << running.get().error();
    // Pressed just as the shell starts the program, the interrupt may miss it (the forced stop
    // would end it later): the user presses again, and so does the test.
    if (!testsupport::eventually([&] {
          EXPECT_TRUE(interrupt_terminal_command(store, id).ok());
          return running.wait_for(50ms) == std::future_status::ready;
        })) {
      EXPECT_TRUE(close_terminal_session(store, id).ok());
      FAIL() << "the interrupt did not end " << c.command;
    }
    auto stopped = running.get();
    ASSERT_TRUE(stopped.ok()) << stopped.error();
    EXPECT_EQ(stopped.value().exit_code, 130) << stopped.value().output;
    EXPECT_EQ(stopped.value().output.find("after"), std::string::npos) << stopped.value().output;
    EXPECT_EQ(stopped.value().output.find("inner"), std::string::npos) << stopped.value().output;
    EXPECT_EQ(stopped.value().cwd, repo);

    EXPECT_TRUE(interrupt_terminal_command(store, id).ok());
    auto next = run(id, "cd sub && echo alive");
    ASSERT_TRUE(next.ok()) << next.error();
    EXPECT_EQ(next.value().output, "alive\n\n");
    EXPECT_EQ(next.value().exit_code, 0);
    EXPECT_EQ(next.value().cwd, repo + "/sub");
    ASSERT_TRUE(run(id, "cd ..").ok());
  }
  EXPECT_TRUE(close_terminal_session(store, id).ok());
}

// Where the interrupt lands in the loop changes from one run to the next; dash once left the
// loop with its own status (0) in about one interrupt of ten.
TEST_P(TerminalStop, EveryInterruptedLoopOfBuiltInsEndsWith130) {
  const std::string id = start();
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    auto running = std::async(std::launch::async, [&] { return run(id, "while :; do :; done; echo after", 600s); });
    // Pressed before the loop runs, the interrupt does nothing: it is pressed until it ends it.
    if (!testsupport::eventually([&] {
          EXPECT_TRUE(interrupt_terminal_command(store, id).ok());
          return running.wait_for(20ms) == std::future_status::ready;
        })) {
      EXPECT_TRUE(close_terminal_session(store, id).ok());
      FAIL() << "the interrupt did not end the loop";
    }
    auto stopped = running.get();
    ASSERT_TRUE(stopped.ok()) << stopped.error();
    ASSERT_EQ(stopped.value().exit_code, 130) << stopped.value().output;
    EXPECT_EQ(stopped.value().output.find("after"), std::string::npos) << stopped.value().output;
  }
  auto next = run(id, "echo alive");
  ASSERT_TRUE(next.ok()) << next.error();
  EXPECT_EQ(next.value().exit_code, 0);
  EXPECT_TRUE(close_terminal_session(store, id).ok());
}

TEST_P(TerminalStop, UnknownAndClosedSessionsHaveNothingToStop) {
  const std::string id = start();
  EXPECT_TRUE(close_terminal_session(store, id).ok());
  EXPECT_TRUE(interrupt_terminal_command(store, id).ok());
  EXPECT_TRUE(interrupt_terminal_command(store, "terminal-9").ok());
}

// A program that takes the interrupt as its own (an editor, a shell loop with a trap) is
// ended after a bound all the same, the output says it was, and the shell goes on.
TEST_P(TerminalStop, AProgramThatKeepsRunningAfterTheInterruptIsEndedAndTheOutputSaysSo) {
  const std::string id = start();
  // A background job of an earlier command is none of the stopped command's programs.
  auto background = run(id, "sleep 300 >/dev/null 2>&1 & echo $!");
  ASSERT_TRUE(background.ok()) << background.error();
  const pid_t job = static_cast<pid_t>(std::stol(background.value().output));
  std::filesystem::remove(repo + "/started");
  const std::string command = "sh -c 'trap \"echo atrapada\" INT; touch started; while :; do sleep 1; done'";
  auto running = std::async(std::launch::async, [&] { return run(id, command, 120s); });
  ASSERT_TRUE(testsupport::eventually(
      [&] { return std::filesystem::exists(repo + "/started") || running.wait_for(0s) == std::future_status::ready; }));
  ASSERT_TRUE(std::filesystem::exists(repo + "/started")) << running.get().error();
  EXPECT_TRUE(interrupt_terminal_command(store, id).ok());
  auto stopped = running.get();
  ASSERT_TRUE(stopped.ok()) << stopped.error();
  EXPECT_NE(stopped.value().exit_code, 0);
  EXPECT_NE(stopped.value().output.find("El programa no atendió la interrupción"), std::string::npos)
      << stopped.value().output;

  EXPECT_EQ(::kill(job, 0), 0) << "the background job was stopped too";

  auto next = run(id, "echo alive");
  ASSERT_TRUE(next.ok()) << next.error();
  EXPECT_EQ(next.value().output, "alive\n\n");
  EXPECT_TRUE(close_terminal_session(store, id).ok());
}

// The session's own id: its shell's process id.
pid_t TerminalStop::shell_of(const std::string& id) {
  auto shell = run(id, "echo $$");
  EXPECT_TRUE(shell.ok()) << shell.error();
  return shell.ok() ? static_cast<pid_t>(std::stol(shell.value().output)) : -1;
}

std::string TerminalStop::session_mark(const std::string& id) {
  auto mark = run(id, "env | grep '^" + std::string(kSessionMarkVariable) + "='");
  EXPECT_TRUE(mark.ok()) << mark.error();
  if (!mark.ok()) return {};
  std::string text = mark.value().output;
  text.erase(text.find_last_not_of('\n') + 1);
  EXPECT_TRUE(text.starts_with(std::string(kSessionMarkVariable) + "=")) << text;
  return text;
}

// The field `field` (from 1, as proc(5) counts them) of the process `pid`'s stat line; empty
// when it is gone.
std::string stat_field(pid_t pid, int field) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return {};
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string value;
  for (int at = 3; at <= field && fields >> value; ++at) {
  }
  return value;
}

// Whether the process `pid` is there and has not ended.
bool alive(pid_t pid) {
  const std::string state = stat_field(pid, 3);
  return !state.empty() && state != "Z" && state != "X";
}

// The processes of the session of the shell `shell`, or carrying its mark `mark`, still running
// but the shell: whatever process group or session they moved to, whoever their parent now is.
std::vector<pid_t> left_of_session(pid_t shell, const std::string& mark) {
  std::vector<pid_t> left;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (pid == shell || !alive(pid)) continue;
    if (stat_field(pid, 6) == std::to_string(shell) || platform::carries_mark(pid, mark)) left.push_back(pid);
  }
  return left;
}

// The sentence naming one program left running outside the session.
std::string one_left_outside(pid_t pid) {
  return "[Un programa del comando salió de la sesión del terminal (setsid) y sigue en marcha: «sleep» (proceso " +
         std::to_string(pid) + ").]";
}

// Ends the program `pid` a case left running outside the session, and waits until it is gone.
void end_left_outside(pid_t pid) {
  ::kill(pid, SIGKILL);
  EXPECT_TRUE(testsupport::eventually([&] { return !alive(pid); }));
}

// A background job of the command that left the session (setsid) takes no interrupt, as in a
// terminal, and runs on after the stop and after the end of the session: the answer names it.
TEST_P(TerminalStop, ABackgroundJobThatLeftTheSessionRunsOnAndTheAnswerNamesIt) {
  const std::string id = start();
  const pid_t shell = shell_of(id);
  const std::string mark = session_mark(id);
  std::filesystem::remove(repo + "/started");
  auto running = std::async(std::launch::async, [&] {
    return run(id, "setsid sh -c 'echo $$ > outside; : > started; exec sleep 300' & sleep 300; echo after", 600s);
  });
  ASSERT_TRUE(testsupport::eventually(
      [&] { return std::filesystem::exists(repo + "/started") || running.wait_for(0s) == std::future_status::ready; }));
  ASSERT_TRUE(std::filesystem::exists(repo + "/started"));
  const pid_t outside = static_cast<pid_t>(std::stol(gittest::read_file(repo + "/outside")));
  EXPECT_TRUE(interrupt_terminal_command(store, id).ok());
  auto answer = running.get();
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer.value().exit_code, 130) << answer.value().output;
  EXPECT_EQ(answer.value().output.find("after"), std::string::npos) << answer.value().output;
  EXPECT_NE(answer.value().output.find(one_left_outside(outside)), std::string::npos) << answer.value().output;
  EXPECT_TRUE(close_terminal_session(store, id).ok());
  EXPECT_TRUE(alive(outside)) << "the program that left the session was stopped";
  end_left_outside(outside);
  EXPECT_TRUE(testsupport::eventually([&] { return left_of_session(shell, mark).empty(); }))
      << "left running: " << testing::PrintToString(left_of_session(shell, mark));
}

// A command that runs on until the session closes it names what it left running outside.
TEST_P(TerminalStop, TheSessionClosedOnACommandNamesWhatItLeftOutside) {
  const std::string id = start();
  const pid_t shell = shell_of(id);
  const std::string mark = session_mark(id);
  // The session's wait for output, short here: the shell never answers.
  auto answer = run(id, "setsid sh -c 'echo $$ > outside; exec sleep 300'; echo after", 20s);
  const pid_t outside = static_cast<pid_t>(std::stol(gittest::read_file(repo + "/outside")));
  ASSERT_FALSE(answer.ok());
  const std::string left = one_left_outside(outside);
  EXPECT_EQ(answer.error(), "El comando no terminó en 120 segundos; la sesión del terminal fue cerrada. " +
                                left.substr(1, left.size() - 2));
  EXPECT_TRUE(close_terminal_session(store, id).ok());
  end_left_outside(outside);
  EXPECT_TRUE(testsupport::eventually([&] { return left_of_session(shell, mark).empty(); }))
      << "left running: " << testing::PrintToString(left_of_session(shell, mark));
}

struct DispositionCase {
  std::string name;
  std::string command;     // makes "started" from the program that then keeps running
  std::int32_t exit_code;  // the program's own status
  std::string_view note;   // the line saying how the program had to be ended; empty: none
  // The command leaves a background job of its own, which the interrupt that ended it does not
  // reach (as in a terminal); otherwise nothing of it is left once it is stopped.
  bool leaves_a_job = false;
  // The stop runs on a busy processor (press_stop), the one the command's programs run on.
  bool from_a_busy_processor = false;
  // The command leaves a daemon (a program that left the session, here sleep) that writes its
  // process number to the file "daemon": the answer names it, and it runs on.
  bool leaves_a_daemon = false;
};

// Stops `c`'s command in the session `id` and checks the answer: the program's own status,
// nothing after it run, and the line saying how it had to be ended, or none; then that nothing
// the command started is left running, the last programs ending at most one bound after the
// answer, when the program the shell waited for ended at SIGTERM.
void TerminalStop::expect_stopped_as(const std::string& id, const DispositionCase& c) {
  const pid_t shell = shell_of(id);
  ASSERT_GT(shell, 0);
  const std::string mark = session_mark(id);
  std::filesystem::remove(repo + "/daemon");
  auto stopped = stop_once_started(id, c.command, c.from_a_busy_processor);
  ASSERT_TRUE(stopped);
  EXPECT_EQ(stopped->exit_code, c.exit_code) << stopped->output;
  EXPECT_EQ(stopped->output.find("after"), std::string::npos) << stopped->output;
  if (c.note.empty()) {
    EXPECT_EQ(stopped->output.find("El programa no atendió"), std::string::npos) << stopped->output;
  } else {
    EXPECT_NE(stopped->output.find(c.note), std::string::npos) << stopped->output;
  }
  if (c.leaves_a_daemon) {
    const pid_t daemon = static_cast<pid_t>(std::stol(gittest::read_file(repo + "/daemon")));
    EXPECT_NE(stopped->output.find(one_left_outside(daemon)), std::string::npos) << stopped->output;
    EXPECT_TRUE(alive(daemon)) << "the daemon was stopped";
    end_left_outside(daemon);
  } else {
    EXPECT_EQ(stopped->output.find("salió de la sesión"), std::string::npos) << stopped->output;
  }
  if (!c.leaves_a_job) {
    EXPECT_TRUE(testsupport::eventually([&] { return left_of_session(shell, mark).empty(); }))
        << "left running: " << testing::PrintToString(left_of_session(shell, mark));
  }
}

void TerminalStop::expect_each_stopped_and_the_shell_going_on(const std::vector<DispositionCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = start();
    expect_stopped_as(id, c);
    auto next = run(id, "echo alive");
    ASSERT_TRUE(next.ok()) << next.error();
    EXPECT_EQ(next.value().output, "alive\n\n");
    EXPECT_TRUE(close_terminal_session(store, id).ok());
  }
}

// However the running program takes the interrupt, the stop ends the command (nothing after
// the program runs), the status shown is the program's own, and the shell goes on.
TEST_P(TerminalStop, TheStopEndsTheCommandWhateverTheProgramDoesWithTheInterrupt) {
  const std::vector<DispositionCase> cases = {
      {"a program that ignores it", "sh -c 'trap \"\" INT; : > started; exec sleep 300'; echo after", 143,
       kTerminatedNote},
      {"a program started after the user's own trap", "trap '' INT; sh -c ': > started; exec sleep 300'; echo after",
       143, kTerminatedNote},
      {"a program that ends well when interrupted",
       "sh -c 'trap \"exit 0\" INT; : > started; while :; do sleep 1; done'; echo after", 0, ""},
      // As a shell's background job does: the stop tells a program by when it started.
      {"a program that ignores the interrupt and SIGQUIT",
       "sh -c 'trap \"\" INT QUIT; : > started; exec sleep 300'; echo after", 143, kTerminatedNote},
      {"a program that ignores the interrupt and SIGQUIT and ends well when asked to",
       "sh -c 'trap \"\" INT QUIT; trap \"exit 0\" TERM; : > started; while :; do sleep 1; done'; echo after", 0,
       kTerminatedNote},
      {"a program that ignores every signal but the last one",
       "sh -c 'trap \"\" USR1 USR2 INT QUIT TERM; : > started; exec sleep 300'; echo after", 137, kKilledNote},
      // Killed with its program, never after it: a script that saw its program killed would go
      // on to its next command and end well. (Its word is written apart: bash's line naming the
      // killed command quotes the script.)
      {"a bash script that ignores every signal but the last one, with its program",
       "bash -c 'trap \"\" USR1 USR2 INT QUIT TERM; : > started; sleep 300; echo af\"\"ter'; echo after", 137,
       kKilledNote},
      {"a dash script that ignores every signal but the last one, with its program",
       "dash -c 'trap \"\" USR1 USR2 INT QUIT TERM; : > started; sleep 300; echo af\"\"ter'; echo after", 137,
       kKilledNote},
      // The command's own background job takes no interrupt (a shell starts it ignoring it); the
      // shell's wait for it is what the interrupt ends, as in a terminal.
      {"a wait for the command's own background job", "sleep 300 & : > started; wait; echo after", 130, "", true},
  };
  expect_each_stopped_and_the_shell_going_on(cases);
}

// Every program the command started is ended by the stop, wherever it went: into a process
// group of its own (as timeout does, or a program calling setpgid), below a parent that has
// ended, or below the program the shell waited for when that one ended at the order to end.
// None is left running once the command is answered.
TEST_P(TerminalStop, TheStopEndsEveryProgramTheCommandStartedWhereverItWent) {
  // The scripts start forty programs and wait for the first of them to end, ignoring every
  // signal but the last one, as their programs do, all on the processor the stop runs on at the
  // lowest priority: the forced stop reaches the programs and the script in no set order, the
  // script rarely first, and the program it reaches first wakes, ends and wakes the script before
  // the stop goes on. Only their all being held still before the last signal keeps the script
  // from seeing a program end and going on while the signal has not reached it yet.
  const std::string on_the_stops_processor = "taskset -c " + std::to_string(first_processor()) + " ";
  const std::string bash_waits = on_the_stops_processor +
                                 "bash -c 'trap \"\" USR1 USR2 INT QUIT TERM; for i in $(seq 40); do sleep 300 & done; "
                                 ": > started; wait -n; echo af\"\"ter'";
  // A perl daemon: `leave` makes it leave the session its way; it then writes its process number
  // to "daemon" (whole, by a rename), runs `then` and becomes sleep.
  const auto daemon = [](const std::string& leave, const std::string& then = "") {
    return "perl -MPOSIX -e '" + leave +
           " open my $f, \">\", \"daemon.new\"; print $f $$; close $f; rename \"daemon.new\", \"daemon\";" + then +
           " exec \"sleep\", \"300\"'";
  };
  const std::string wait_for_the_daemon = "; until [ -e daemon ]; do sleep 0.01; done";
  const std::string perl_waits =
      on_the_stops_processor +
      "perl -e '$| = 1; $SIG{$_} = \"IGNORE\" for qw(USR1 USR2 INT QUIT TERM); "
      "for (1 .. 40) { exec \"sleep\", \"300\" unless fork } open my $f, \">\", \"started\"; "
      "close $f; wait; print \"af\" . \"ter\\n\"'";
  const std::vector<DispositionCase> cases = {
      {"a program that moves to a process group of its own (timeout)",
       "timeout 300 sh -c ': > started; exec sleep 300'; echo after", 130, ""},
      {"a program that calls setpgid(0, 0)",
       "perl -e 'setpgrp(0, 0); open my $f, \">\", \"started\"; close $f; sleep 300'; echo after", 130, ""},
      // Its parent has ended, and its program holds the pipeline's reader open.
      {"a program in a process group of its own whose parent has ended",
       "perl -e 'exit if fork; setpgrp(0, 0); open my $f, \">\", \"started\"; close $f; sleep 300' | cat; echo after",
       130, ""},
      // The program the shell waits for ends at SIGTERM while its own program ignores it: the
      // command is answered, and that program is ended all the same.
      {"a script that ends when asked to, its program ignoring the interrupt and the order to end",
       "bash -c 'sh -c \"trap \\\"\\\" INT TERM; : > started; sleep 300\"; true'; echo after", 143, kTerminatedNote},
      {"a bash script that waits for the first of its forty programs to end", bash_waits + "; echo after", 137,
       kKilledNote, false, true},
      {"a perl script that waits for the first of its forty programs to end", perl_waits + "; echo after", 137,
       kKilledNote, false, true},
      // The program the shell waits for is the command's own, whatever session it made.
      {"a program that made a session of its own, waited for (setsid -w)",
       ": > started; setsid -w sleep 300; echo after", 130, ""},
      {"a program in the foreground that made a session of its own (setsid)",
       ": > started; setsid sleep 300; echo after", 130, ""},
      {"a script in a session of its own, with its pipeline",
       "setsid -w sh -c ': > started; sleep 300 | cat'; echo after", 130, ""},
      {"a program in a session of its own that ignores the interrupt",
       "setsid sh -c 'trap \"\" INT; : > started; exec sleep 300'; echo after", 143, kTerminatedNote},
      // A daemon leaves the command's sessions: it runs on, and the answer names it.
      {"a daemon that forks and calls setsid(), whose parent ends",
       daemon("exit if fork; POSIX::setsid();") + wait_for_the_daemon + "; : > started; sleep 300; echo after", 130, "",
       false, false, true},
      {"a daemon that forks twice and calls setsid() between",
       daemon("exit if fork; POSIX::setsid(); exit if fork;") + wait_for_the_daemon +
           "; : > started; sleep 300; echo after",
       130, "", false, false, true},
      {"a daemon that forks and calls setsid(), whose parent waits for it",
       daemon("if (my $child = fork) { waitpid $child, 0; exit } POSIX::setsid();",
              " open my $s, \">\", \"started\"; close $s;") +
           "; echo after",
       130, "", false, false, true},
      {"a daemon started by setsid --fork",
       "setsid -f sh -c 'echo $$ > daemon.new; mv daemon.new daemon; exec sleep 300'" + wait_for_the_daemon +
           "; : > started; sleep 300; echo after",
       130, "", false, false, true},
  };
  expect_each_stopped_and_the_shell_going_on(cases);
}

// A user who types `trap '' INT` changes how the session's programs take an interrupt, never
// whether the session can stop them: every later command still stops, and the shell goes on.
struct UserTrapCase {
  std::string trap;        // the user's command
  std::int32_t exit_code;  // of a later program, which inherits what the trap ignores
  std::string_view note;
};

TEST_P(TerminalStop, TheUsersOwnTrapLeavesTheSessionsStopWorking) {
  const std::vector<UserTrapCase> cases = {
      {"trap '' INT", 143, kTerminatedNote},
      {"trap '' INT QUIT", 143, kTerminatedNote},
      {"trap '' USR1 USR2 INT QUIT TERM", 137, kKilledNote},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trap);
    const std::string id = start();
    auto trapped = run(id, c.trap);
    ASSERT_TRUE(trapped.ok()) << trapped.error();
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      auto stopped = stop_once_started(id, "sh -c ': > started; exec sleep 300'; echo went-on");
      ASSERT_TRUE(stopped);
      EXPECT_EQ(stopped->exit_code, c.exit_code) << stopped->output;
      EXPECT_EQ(stopped->output.find("went-on"), std::string::npos) << stopped->output;
      EXPECT_NE(stopped->output.find(c.note), std::string::npos) << stopped->output;
      auto next = run(id, "echo alive");
      ASSERT_TRUE(next.ok()) << next.error();
      EXPECT_EQ(next.value().exit_code, 0);
    }
    EXPECT_TRUE(close_terminal_session(store, id).ok());
  }
}

// The background jobs of earlier commands are none of a stopped command's programs, whatever
// they do with signals, and neither are the programs they start later.
TEST_P(TerminalStop, TheBackgroundJobsOfEarlierCommandsAreNeverStopped) {
  const std::string id = start();
  // Each takes the interrupt and SIGQUIT at their default actions again.
  const std::string takes_interrupts = "perl -e '$SIG{INT} = $SIG{QUIT} = \"DEFAULT\"; ";
  auto job = run(id, takes_interrupts + "sleep 300' >/dev/null 2>&1 & echo $!");
  ASSERT_TRUE(job.ok()) << job.error();
  const pid_t job_pid = static_cast<pid_t>(std::stol(job.value().output));
  // Starts one again and again, each after the stopped command started, and notes how it ended.
  auto loop = run(id, "while :; do " + takes_interrupts +
                          "select(undef, undef, undef, 0.05)'; echo $? >> statuses; done >/dev/null 2>&1 &");
  ASSERT_TRUE(loop.ok()) << loop.error();
  ASSERT_TRUE(testsupport::eventually([&] { return std::filesystem::exists(repo + "/statuses"); }));
  for (const auto& c : kStopCases) {
    SCOPED_TRACE(c.name);
    auto stopped = stop_once_started(id, c.command);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->exit_code, 130) << stopped->output;
    EXPECT_EQ(stopped->output.find("El programa no atendió"), std::string::npos) << stopped->output;
  }
  EXPECT_TRUE(alive(job_pid)) << "the background job was stopped";
  std::ifstream statuses(repo + "/statuses");
  int lines = 0;
  for (std::string line; std::getline(statuses, line); ++lines) EXPECT_EQ(line, "0") << "line " << lines;
  EXPECT_GT(lines, 0);
  EXPECT_TRUE(close_terminal_session(store, id).ok());
}

// Started as a script's background job, the application ignores SIGINT and SIGQUIT (and may
// block signals on a thread): the shell and what it runs get every signal at its default.
TEST_P(TerminalStop, EveryProgramStartsWithEverySignalAtItsDefaultWhateverTheApplicationInherited) {
  testsupport::InheritedSignals inherited({SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2},
                                          {SIGINT, SIGQUIT, SIGTERM, SIGUSR1});
  const std::string id = start();
  auto signals = run(id, "grep '^Sig' /proc/self/status");
  ASSERT_TRUE(signals.ok()) << signals.error();
  ASSERT_NE(signals.value().output.find("SigIgn:"), std::string::npos) << signals.value().output;
  EXPECT_EQ(testsupport::signals_not_at_default(signals.value().output), "") << signals.value().output;
  EXPECT_TRUE(close_terminal_session(store, id).ok());
}

struct InheritedCase {
  std::string name;
  std::vector<int> ignored;  // by the application, from its start
};

TEST_P(TerminalStop, TheStopWorksInAnApplicationStartedWithInterruptsIgnored) {
  const std::vector<InheritedCase> inherited_cases = {
      {"the interrupt and SIGQUIT", {SIGINT, SIGQUIT}},
      {"SIGQUIT", {SIGQUIT}},
  };
  const std::vector<DispositionCase> cases = {
      {"a program", ": > started; sleep 300; echo after", 130, ""},
      {"a pipeline", ": > started; sleep 300 | cat; echo after", 130, ""},
      {"a program that ignores the interrupt", "sh -c 'trap \"\" INT; : > started; exec sleep 300'; echo after", 143,
       kTerminatedNote},
  };
  for (const auto& inherited_case : inherited_cases) {
    SCOPED_TRACE(inherited_case.name);
    testsupport::InheritedSignals inherited(inherited_case.ignored, {});
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string id = start();
      expect_stopped_as(id, c);
      EXPECT_TRUE(close_terminal_session(store, id).ok());
    }
  }
}

// A press that comes while an earlier stop is under way (reading which programs to signal,
// or waiting to force them) is never lost: each one is taken.
TEST_P(TerminalStop, APressIsNeverLostWhileAnotherStopIsUnderWay) {
  const std::string id = start();
  std::shared_ptr<TerminalSession> session;
  {
    auto sessions = store.lock();
    ASSERT_TRUE(sessions);
    session = (*sessions)->sessions.at(id);
  }
  std::filesystem::remove(repo + "/started");
  // Ignores the interrupt: every press finds it and sends again, until it is ended by force.
  auto running = std::async(std::launch::async, [&] {
    return run(id, "sh -c 'trap \"\" INT; : > started; while :; do sleep 1; done'", 600s);
  });
  ASSERT_TRUE(testsupport::eventually(
      [&] { return std::filesystem::exists(repo + "/started") || running.wait_for(0s) == std::future_status::ready; }));
  ASSERT_TRUE(std::filesystem::exists(repo + "/started"));
  std::atomic<int> lost{0};
  std::vector<std::thread> pressers;
  for (int i = 0; i < 4; ++i)
    pressers.emplace_back([&] {
      for (int press = 0; press < 25; ++press)
        if (!session->interrupt()) ++lost;
    });
  for (auto& presser : pressers) presser.join();
  EXPECT_EQ(lost.load(), 0);
  auto stopped = running.get();
  ASSERT_TRUE(stopped.ok()) << stopped.error();
  EXPECT_EQ(stopped.value().exit_code, 143) << stopped.value().output;
  EXPECT_TRUE(close_terminal_session(store, id).ok());
}

// Pressed as the shell starts a pipeline, the interrupt may come while a program is still the
// shell's fresh copy, with the shell's trap: it must still end, and the pipeline with 130.
TEST_P(TerminalStop, EveryInterruptedPipelineEndsWith130) {
  const std::string id = start();
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    auto running =
        std::async(std::launch::async, [&] { return run(id, "sleep 300 | cat | cat | cat; echo after", 600s); });
    if (!testsupport::eventually([&] {
          EXPECT_TRUE(interrupt_terminal_command(store, id).ok());
          return running.wait_for(20ms) == std::future_status::ready;
        })) {
      EXPECT_TRUE(close_terminal_session(store, id).ok());
      FAIL() << "the interrupt did not end the pipeline";
    }
    auto stopped = running.get();
    ASSERT_TRUE(stopped.ok()) << stopped.error();
    ASSERT_EQ(stopped.value().exit_code, 130) << stopped.value().output;
    EXPECT_EQ(stopped.value().output.find("after"), std::string::npos) << stopped.value().output;
  }
  EXPECT_TRUE(close_terminal_session(store, id).ok());
}

// Two presses close together may send the shell its stop signal again while the first one's
// trap runs, and bash then runs the trap again inside it. Neither the command's status nor the
// shell may change: here the program has the shell signalled again and again from its first
// signal on, and ends with its own status, 7.
TEST_P(TerminalStop, AStopSignalThatComesWhileTheStopsTrapRunsChangesNothing) {
  const std::string id = start();
  const std::string command =
      "sh -c '(kill -USR2 \"$1\"; : > sent; i=0; while [ $i -lt 300 ]; do kill -USR2 \"$1\"; i=$((i + 1)); done;"
      " : > done) & while [ ! -e sent ]; do :; done; exit 7' signals $$; echo after";
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    auto stopped = run(id, command);
    ASSERT_TRUE(stopped.ok()) << stopped.error();
    EXPECT_EQ(stopped.value().exit_code, 7) << stopped.value().output;
    EXPECT_EQ(stopped.value().output.find("after"), std::string::npos) << stopped.value().output;
    // The next command once the last signal has gone.
    ASSERT_TRUE(testsupport::eventually([&] { return std::filesystem::exists(repo + "/done"); }));
    std::filesystem::remove(repo + "/done");
    std::filesystem::remove(repo + "/sent");
    auto next = run(id, "echo alive");
    ASSERT_TRUE(next.ok()) << next.error();
    ASSERT_EQ(next.value().output, "alive\n\n");
    EXPECT_EQ(next.value().exit_code, 0);
  }
  EXPECT_TRUE(close_terminal_session(store, id).ok());
}

struct EditorCase {
  std::string command;
  std::string message;  // Git's own words, in the output
};

TEST_P(TerminalStop, GitNeverWaitsOnAnEditorAndSaysWhy) {
  gittest::init_repo(repo);
  gittest::commit_files(repo, {{"a.txt", "a\n"}}, "first");
  // Editors that would wait for ever, from the application's environment and from the
  // repository's configuration.
  desktoptest::ScopedEnv editor("GIT_EDITOR", "sleep 300");
  desktoptest::ScopedEnv visual("VISUAL", "sleep 300");
  gittest::git_out(repo, {"config", "core.editor", "sleep 300"});
  gittest::git_out(repo, {"config", "sequence.editor", "sleep 300"});
  const std::string id = start();
  const std::string identity =
      "GIT_AUTHOR_NAME=Ana GIT_AUTHOR_EMAIL=ana@example.com GIT_COMMITTER_NAME=Ana "
      "GIT_COMMITTER_EMAIL=ana@example.com ";
  const std::string refused = "error: There was a problem with the editor 'false'.";
  const std::vector<EditorCase> cases = {
      {identity + "git commit --allow-empty", refused},
      {identity + "git commit --allow-empty", "Please supply the message using either -m or -F option."},
      {identity + "git tag -a v1", refused},
      {identity + "git rebase -i HEAD", refused},
  };
  for (const auto& c : cases) {
    // A wait far below the editor's sleep: a command that waited on it would time out.
    auto result = run(id, c.command, 60s);
    ASSERT_TRUE(result.ok()) << c.command << ": " << result.error();
    EXPECT_NE(result.value().exit_code, 0) << c.command;
    EXPECT_NE(result.value().output.find(c.message), std::string::npos) << c.command << ": " << result.value().output;
  }
  EXPECT_EQ(gittest::trimmed(gittest::git_out(repo, {"rev-list", "--count", "HEAD"})), "1");
}

INSTANTIATE_TEST_SUITE_P(RealShells, TerminalStop, ::testing::Values("/bin/bash", "/bin/dash"), shell_name);

}  // namespace
}  // namespace tw::terminal
