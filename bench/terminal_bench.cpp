// A terminal session's command round trip inside the application, against the same shell driven
// through a plain pipe from the same process. Ours: `execute_terminal_command` through the real
// dispatcher, its body on the blocking pool as in the desktop application. Plain: the session's
// shell program with the same arguments, given the command followed by `echo MARKER` on its
// standard input and read until the marker line. Both run in the repository named by
// TW_TERMINAL_REPO (bench/terminal.sh builds it); the command is the benchmark's argument.
// Compare medians with --benchmark_repetitions and --benchmark_enable_random_interleaving.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/support/piped_child.h"
#include "app/headless_app.h"
#include "terminal/shells.h"

namespace tw {
namespace {

const std::vector<std::string> kCommands = {"true", "git status"};

const char* bench_repository() { return std::getenv("TW_TERMINAL_REPO"); }

// The shell on two pipes: standard input for the commands, standard output and error for what
// they print.
class PlainShell {
 public:
  PlainShell(const terminal::DiscoveredShell& shell, const std::string& cwd) {
    std::vector<std::string> words = {shell.path};
    words.insert(words.end(), shell.args.begin(), shell.args.end());
    words.emplace_back("-s");
    const testsupport::PipedChild child = testsupport::spawn_piped(std::move(words), cwd, true);
    pid_ = child.pid;
    input_ = child.input;
    output_ = child.output;
  }
  ~PlainShell() {
    ::close(input_);
    ::close(output_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool started() const { return pid_ > 0; }

  // Runs `command` and reads until its marker; false when the shell has gone.
  bool run(const std::string& command) {
    const std::string marker = "__PLAIN_" + std::to_string(++count_) + "__\n";
    const std::string script = command + "\necho " + marker;
    if (::write(input_, script.data(), script.size()) != static_cast<ssize_t>(script.size())) return false;
    char buffer[65536];
    for (;;) {
      const auto at = pending_.find(marker);
      if (at != std::string::npos) {
        pending_.erase(0, at + marker.size());
        return true;
      }
      const ssize_t got = ::read(output_, buffer, sizeof buffer);
      if (got <= 0) return false;
      pending_.append(buffer, static_cast<std::size_t>(got));
    }
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
  std::uint64_t count_ = 0;
};

void BM_TerminalPlainShell(benchmark::State& state) {
  const char* repo = bench_repository();
  const auto shells = terminal::list_available_shells();
  if (!repo || shells.empty()) return state.SkipWithError("TW_TERMINAL_REPO unset or no shell on this machine");
  PlainShell shell(shells.front(), repo);
  const std::string& command = kCommands.at(static_cast<std::size_t>(state.range(0)));
  if (!shell.started() || !shell.run(command)) return state.SkipWithError("the shell did not start");
  for (auto _ : state)
    if (!shell.run(command)) return state.SkipWithError("the shell ended");
  state.SetLabel(command);
}
BENCHMARK(BM_TerminalPlainShell)->Arg(0)->Arg(1)->UseRealTime();

void BM_TerminalSessionCommand(benchmark::State& state) {
  const char* repo = bench_repository();
  if (!repo) return state.SkipWithError("TW_TERMINAL_REPO unset");
  ::signal(SIGPIPE, SIG_IGN);
  HeadlessApp app;
  auto session = app.call("start_terminal_session", Json{{"repoPath", repo}});
  if (!session) return state.SkipWithError(session.err().message.c_str());
  const Json args = {{"sessionId", session.value().at("sessionId")},
                     {"command", kCommands.at(static_cast<std::size_t>(state.range(0)))}};
  if (!app.call("execute_terminal_command", args)) return state.SkipWithError("the command failed");
  for (auto _ : state) {
    auto answer = app.call("execute_terminal_command", args);
    if (!answer || answer.value().at("exitCode") != 0) return state.SkipWithError("the command failed");
  }
  (void)app.call("close_terminal_session", Json{{"sessionId", session.value().at("sessionId")}});
  state.SetLabel(args.at("command").get<std::string>());
}
BENCHMARK(BM_TerminalSessionCommand)->Arg(0)->Arg(1)->UseRealTime();

}  // namespace
}  // namespace tw
