// Terminal sessions on real shells (bash and dash): commands, their output and status, the
// shell's folder, the bounds on output and waiting, shells that end, and the session ids.
#include "terminal/sessions.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>

#include "../git/git_test_support.h"
#include "../support/eventually.h"
#include "core/text.h"
#include "session_fixture.h"
#include "terminal/session.h"

namespace tw::terminal {
namespace {

using gittest::TempDir;
using namespace std::chrono_literals;

const std::string kEuro = "\xE2\x82\xAC";
const std::string kNote = "\n\n[Salida recortada por seguridad visual.]\n";

using TerminalSessions = TerminalSessionTest;

struct CommandCase {
  std::string command;
  std::string output;
  std::int32_t exit_code;
};

std::vector<CommandCase> command_cases(const std::string& id) {
  return {
      {"  echo hello  ", "hello\n\n", 0},
      {"printf 'no line end'", "no line end\n", 0},
      {"false", "\n", 1},
      {"exit_with() { return \"$1\"; }; exit_with 3", "\n", 3},
      {"echo 'it'\"'\"'s'", "it's\n\n", 0},
      {"printf '%s\\n' one \\\n  two", "one\ntwo\n\n", 0},
      {"cat", "\n", 0},
      // The pipe the shell reads its commands from is out of every command's reach.
      {"if (cat <&3) 2>/dev/null; then echo open; else echo closed; fi", "closed\n\n", 0},
      {"echo 1; echo 2 >&2; echo 3; echo 4 >&2", "1\n2\n3\n4\n\n", 0},
      {"echo __MOSSLANTERN_" + id + "_1_STATUS__0__", "__MOSSLANTERN_" + id + "_1_STATUS__0__\n\n", 0},
      // Git could not start the terminal's editor: what to do instead follows, and only then.
      {"echo \"error: There was a problem with the editor 'false'.\" >&2; false",
       "error: There was a problem with the editor 'false'.\n\n" + std::string(kNoEditorHint), 1},
      {"echo \"error: Hubo un problema con el editor 'false'.\"; exit_with() { return 2; }; exit_with",
       "error: Hubo un problema con el editor 'false'.\n\n" + std::string(kNoEditorHint), 2},
      {"echo \"editor 'false'\"", "editor 'false'\n\n", 0},
      // Long enough to be past the quick look on any machine.
      {"i=0; while [ $i -lt 20000 ]; do i=$((i+1)); done; echo $i", "20000\n\n", 0},
  };
}

// A command answered at once where the call arrives, or, when the shell takes longer, by the
// wait that follows.
Result<TerminalCommandResult> run_in_halves(TerminalSessionStore& store, const std::string& id,
                                            const std::string& command) {
  auto sent = send_terminal_command(store, id, command, true);
  if (!sent) return sent.err();
  EXPECT_NE(sent.value(), nullptr) << command;
  if (sent.value() == nullptr) return Err("not sent");
  if (auto answer = quick_terminal_answer(*sent.value())) return std::move(*answer);
  return collect_terminal_answer(*sent.value());
}

TEST_P(TerminalSessions, CommandsAnswerTheirOutputStatusAndFolder) {
  const std::string id = start();
  for (bool halves : {false, true}) {
    SCOPED_TRACE(halves ? "sent, looked at quickly, then waited for" : "one call");
    for (const auto& c : command_cases(id)) {
      auto result = halves ? run_in_halves(store, id, c.command) : run(id, c.command);
      ASSERT_TRUE(result.ok()) << c.command << ": " << result.error();
      EXPECT_EQ(result.value().command, trim(c.command));
      EXPECT_EQ(result.value().output, c.output) << c.command;
      EXPECT_EQ(result.value().exit_code, c.exit_code) << c.command;
      EXPECT_EQ(result.value().cwd, repo) << c.command;
      EXPECT_EQ(to_json(result.value())["succeeded"], c.exit_code == 0);
    }
  }
}

TEST_P(TerminalSessions, ACallThatMustNotWaitLeavesLongCommandsAndBusySessionsAlone) {
  const std::string id = start();
  // Too long to write without possibly waiting for the shell: nothing is sent.
  const std::string long_command = "echo " + std::string(4096, 'x');
  auto refused = send_terminal_command(store, id, long_command, true);
  ASSERT_TRUE(refused.ok()) << refused.error();
  EXPECT_EQ(refused.value(), nullptr);
  auto whole = run(id, long_command);
  ASSERT_TRUE(whole.ok()) << whole.error();
  EXPECT_EQ(whole.value().output, std::string(4096, 'x') + "\n\n");

  // While another command runs, nothing is sent either, and it answers its own output alone.
  ASSERT_EQ(::mkfifo((repo + "/gate").c_str(), 0600), 0);
  auto waiting = std::async(std::launch::async, [&] { return run(id, "cat gate", 120s); });
  // Opening the gate without waiting succeeds once `cat` reads it: the command runs.
  int gate = -1;
  ASSERT_TRUE(
      testsupport::eventually([&] { return (gate = ::open((repo + "/gate").c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }));
  auto busy = send_terminal_command(store, id, "echo late", true);
  ASSERT_TRUE(busy.ok()) << busy.error();
  EXPECT_EQ(busy.value(), nullptr);
  ASSERT_EQ(::write(gate, "opened\n", 7), 7);
  ::close(gate);
  auto opened = waiting.get();
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(opened.value().output, "opened\n\n");
  auto after = run(id, "echo after");
  ASSERT_TRUE(after.ok()) << after.error();
  EXPECT_EQ(after.value().output, "after\n\n");
}

// Calls at once on one session run one after another, each answered with its own output,
// also when one of them took the quick way.
TEST_P(TerminalSessions, CommandsSentAtOnceRunOneAfterAnother) {
  const std::string id = start();
  // The quick way where the call arrives, and the pool when it sends nothing.
  const auto quick_or_pool = [&](const std::string& command) -> Result<TerminalCommandResult> {
    auto sent = send_terminal_command(store, id, command, true);
    if (!sent) return sent.err();
    if (sent.value() == nullptr) return run(id, command, 120s);
    if (auto answer = quick_terminal_answer(*sent.value())) return std::move(*answer);
    return collect_terminal_answer(*sent.value());
  };
  std::vector<std::future<Result<TerminalCommandResult>>> calls;
  for (int i = 0; i < 6; ++i) {
    const std::string command = (i % 2 == 0 ? "sleep 0.2; " : "") + std::string("echo call-") + std::to_string(i);
    calls.push_back(std::async(
        std::launch::async, [&, i, command] { return i % 3 == 0 ? quick_or_pool(command) : run(id, command, 120s); }));
  }
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    auto answer = calls[i].get();
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer.value().output, "call-" + std::to_string(i) + "\n\n");
    EXPECT_EQ(answer.value().exit_code, 0);
  }
}

TEST_P(TerminalSessions, TheFolderFollowsCdAcrossCommands) {
  const std::string id = start();
  auto moved = run(id, "cd sub");
  ASSERT_TRUE(moved.ok()) << moved.error();
  EXPECT_EQ(moved.value().cwd, repo + "/sub");
  auto listed = run(id, "pwd");
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(listed.value().output, repo + "/sub\n\n");
  EXPECT_EQ(run(id, "cd '../sub dir'").value().cwd, repo + "/sub dir");
  auto missing = run(id, "cd nowhere");
  ASSERT_TRUE(missing.ok());
  EXPECT_NE(missing.value().exit_code, 0);
  EXPECT_EQ(missing.value().cwd, repo + "/sub dir");
}

TEST_P(TerminalSessions, ErrorsWrittenJustBeforeTheEndAreNeverLost) {
  const std::string id = start();
  auto both = run(id, "echo out; echo err >&2; exit_code() { return 4; }; exit_code");
  ASSERT_TRUE(both.ok());
  EXPECT_NE(both.value().output.find("out\n"), std::string::npos);
  EXPECT_NE(both.value().output.find("err\n"), std::string::npos);
  EXPECT_EQ(both.value().exit_code, 4);
  for (int i = 0; i < 25; ++i) {
    auto result = run(id, "echo only-error-" + std::to_string(i) + " >&2");
    ASSERT_TRUE(result.ok());
    EXPECT_NE(result.value().output.find("only-error-" + std::to_string(i) + "\n"), std::string::npos)
        << result.value().output;
  }
}

TEST_P(TerminalSessions, LargeOutputIsCutWithTheNoteAndNoCharacterSplit) {
  const std::string id = start();
  // 999,998 ASCII bytes then euro signs: the cut at 1,000,000 falls inside the first one.
  gittest::write_file(
      repo + "/big.txt", std::string(999'998, 'a') + [] {
        std::string euros;
        for (int i = 0; i < 5000; ++i) euros += kEuro;
        return euros;
      }());
  auto result = run(id, "cat big.txt");
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(result.value().output, std::string(999'998, 'a') + kNote);

  // Characters of more than one byte across the reader's 8192-byte reads arrive whole.
  std::string euros;
  for (int i = 0; i < 10000; ++i) euros += kEuro;
  gittest::write_file(repo + "/euros.txt", euros);
  auto whole = run(id, "cat euros.txt");
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(whole.value().output, euros + "\n");
}

TEST_P(TerminalSessions, ACommandSilentForTheWholeWaitEndsTheShell) {
  const std::string id = start();
  auto slow = run(id, "sleep 30", 300ms);
  ASSERT_FALSE(slow.ok());
  EXPECT_EQ(slow.error(), "El comando no terminó en 120 segundos; la sesión del terminal fue cerrada.");
  auto next = run(id, "echo again");
  ASSERT_FALSE(next.ok());
  EXPECT_TRUE(starts_with(next.error(), "No se pudo enviar el comando al terminal: ")) << next.error();

  // Output at much shorter intervals than the wait keeps the command going past it: 25 ticks
  // of 0.2 s take 5 s against a wait of 4 s of silence, a margin a busy machine keeps.
  const std::string other = start();
  auto ticking = run(other, "i=0; while [ $i -lt 25 ]; do sleep 0.2; echo tick; i=$((i+1)); done", 4s);
  ASSERT_TRUE(ticking.ok()) << ticking.error();
  std::string ticks;
  for (int i = 0; i < 25; ++i) ticks += "tick\n";
  EXPECT_EQ(ticking.value().output, ticks + "\n");
}

TEST_P(TerminalSessions, AShellThatExitedFailsItsCommandsAndTheApplicationLivesOn) {
  const std::string id = start();
  auto ended = run(id, "exit 3");
  ASSERT_FALSE(ended.ok());
  EXPECT_EQ(ended.error(), "La sesión del terminal terminó inesperadamente. Ábrela de nuevo.");
  // Writing to a shell that is gone raises no SIGPIPE here: the test process keeps running.
  for (int i = 0; i < 3; ++i) {
    auto next = run(id, "echo again");
    ASSERT_FALSE(next.ok());
    EXPECT_EQ(next.error(), "No se pudo enviar el comando al terminal: Broken pipe");
  }
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
  EXPECT_TRUE(close_terminal_session(store, id).ok());
}

TEST_P(TerminalSessions, ClosingTheSessionEndsTheCommandWaitingOnIt) {
  const std::string id = start();
  // Were the close not to end it, the command would succeed once its sleep is over.
  auto waiting = std::async(std::launch::async, [&] { return run(id, "touch started; sleep 60; echo done", 120s); });
  ASSERT_TRUE(testsupport::eventually([&] { return std::filesystem::exists(repo + "/started"); }));
  EXPECT_TRUE(close_terminal_session(store, id).ok());
  auto ended = waiting.get();
  ASSERT_FALSE(ended.ok());
  EXPECT_EQ(ended.error(), "La sesión del terminal terminó inesperadamente. Ábrela de nuevo.");
  EXPECT_EQ(run(id, "echo x").error(), "La sesión del terminal ya no está disponible. Ábrela de nuevo.");
}

TEST_P(TerminalSessions, AnUnbalancedQuoteNeverSwallowsTheMarkers) {
  const std::string id = start();
  auto result = run(id, "echo \"open");
  if (shell.id == "bash") {
    // bash reports the syntax error and goes on.
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_NE(result.value().exit_code, 0);
    EXPECT_TRUE(run(id, "echo alive").ok());
  } else {
    // dash ends on a syntax error; the session says so at once instead of waiting.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "La sesión del terminal terminó inesperadamente. Ábrela de nuevo.");
  }
}

TEST_P(TerminalSessions, IdsCountUpAndClosedOrUnknownIdsAreGone) {
  EXPECT_EQ(start(), "terminal-0");
  EXPECT_EQ(start(), "terminal-1");
  EXPECT_TRUE(close_terminal_session(store, "terminal-0").ok());
  EXPECT_TRUE(close_terminal_session(store, "terminal-0").ok());
  EXPECT_TRUE(close_terminal_session(store, "terminal-9").ok());
  EXPECT_EQ(start(), "terminal-2");
  const std::string gone = "La sesión del terminal ya no está disponible. Ábrela de nuevo.";
  for (const std::string id : {"terminal-0", "terminal-9", "TERMINAL-1", " terminal-1", ""})
    EXPECT_EQ(run(id, "echo x").error(), gone) << id;
  EXPECT_TRUE(run("terminal-1", "echo x").ok());
  EXPECT_EQ(run("terminal-1", " \n\t ").error(), "Escribe un comando para ejecutarlo en el repositorio.");
  EXPECT_EQ((*store.lock())->sessions.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(RealShells, TerminalSessions, ::testing::Values("/bin/bash", "/bin/dash"), shell_name);

TEST(TerminalSessionStart, TheFolderAndTheShellAreCheckedFirst) {
  TerminalSessionStore store;
  TempDir dir;
  auto bash = shell_for_path("/bin/bash");
  auto dash = shell_for_path("/bin/dash");
  ASSERT_TRUE(bash && dash);
  const std::vector<DiscoveredShell> shells = {*dash, *bash};
  gittest::write_file(dir / "file", "x");

  EXPECT_EQ(start_terminal_session(store, dir / "file", std::nullopt, shells).error(),
            "El repositorio seleccionado ya no está disponible.");
  EXPECT_EQ(start_terminal_session(store, dir / "missing", std::nullopt, shells).error(),
            "El repositorio seleccionado ya no está disponible.");
  EXPECT_EQ(start_terminal_session(store, dir.path(), std::string(" Bash "), shells).error(),
            "El shell seleccionado (Bash) no está disponible en este equipo.");
  EXPECT_EQ(start_terminal_session(store, dir.path(), std::string("cmd"), shells).error(),
            "El shell seleccionado (cmd) no está disponible en este equipo.");
  EXPECT_EQ(start_terminal_session(store, dir.path(), std::nullopt, {}).error(),
            "No se encontró un shell compatible para iniciar el terminal integrado.");
  EXPECT_EQ((*store.lock())->counter, 0u);

  for (const std::optional<std::string>& blank : {std::optional<std::string>(), std::optional<std::string>(" ")}) {
    auto info = start_terminal_session(store, dir.path(), blank, shells);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info.value()["shellId"], "dash");
  }
  auto chosen = start_terminal_session(store, dir.path(), std::string(" bash\t"), shells);
  ASSERT_TRUE(chosen.ok());
  EXPECT_EQ(chosen.value().dump(), Json({{"sessionId", "terminal-2"},
                                         {"prompt", dir.path() + " $"},
                                         {"cwd", dir.path()},
                                         {"shellId", "bash"},
                                         {"shellLabel", "Bash"}})
                                       .dump());
}

}  // namespace
}  // namespace tw::terminal

namespace tw::terminal {
namespace {

TEST(TerminalSessionStore, AStoreLeftBrokenIsReportedAndStartsNoShell) {
  TerminalSessionStore store;
  gittest::TempDir dir;
  auto dash = shell_for_path("/bin/dash");
  ASSERT_TRUE(dash.has_value());
  EXPECT_THROW(
      {
        auto held = store.lock();
        throw std::runtime_error("failed while holding the store");
      },
      std::runtime_error);
  const std::string broken = "No se pudo acceder al administrador de terminales.";
  EXPECT_EQ(start_terminal_session(store, dir.path(), std::nullopt, {*dash}).error(), broken);
  EXPECT_EQ(execute_terminal_command(store, "terminal-0", "true").error(), broken);
  EXPECT_EQ(close_terminal_session(store, "terminal-0").error(), broken);
}

}  // namespace
}  // namespace tw::terminal
