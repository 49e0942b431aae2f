// execute_terminal_command through the dispatcher as a window calls it (its body on the pool):
// a command the shell answers at once is answered where the call arrives, a slower or longer
// one from the pool, and both give the same kind of answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "../git/git_test_support.h"
#include "app/dispatcher.h"
#include "app/headless_app.h"
#include "command/command.h"

namespace tw {
namespace {

using gittest::TempDir;

TEST(TerminalQuickAnswer, QuickAndSlowCommandsAnswerAlikeThroughTheDispatcher) {
  if (!std::filesystem::exists("/bin/sh")) GTEST_SKIP() << "no shell on this machine";
  TempDir dir;
  const std::string repo = dir / "repo";
  std::filesystem::create_directories(repo + "/sub");
  HeadlessApp app;
  auto started = app.call("start_terminal_session", {{"repoPath", repo}});
  ASSERT_TRUE(started.ok()) << started.error();
  const Json id = started.value()["sessionId"];

  struct Case {
    std::string command, output, cwd;
    int exit_code;
  };
  const std::string long_text(4096, 'y');
  const std::vector<Case> cases = {
      {"true", "\n", repo, 0},
      {"cd sub", "\n", repo + "/sub", 0},
      {"echo hola; false", "hola\n\n", repo + "/sub", 1},
      {"i=0; while [ $i -lt 20000 ]; do i=$((i+1)); done; echo $i", "20000\n\n", repo + "/sub", 0},
      {"echo " + long_text, long_text + "\n\n", repo + "/sub", 0},
      {"cd ..", "\n", repo, 0},
  };
  for (const auto& c : cases) {
    auto answer = app.call("execute_terminal_command", {{"sessionId", id}, {"command", c.command}});
    ASSERT_TRUE(answer.ok()) << c.command.substr(0, 40) << ": " << answer.error();
    EXPECT_EQ(answer.value()["output"], c.output) << c.command.substr(0, 40);
    EXPECT_EQ(answer.value()["cwd"], c.cwd) << c.command.substr(0, 40);
    EXPECT_EQ(answer.value()["exitCode"], c.exit_code) << c.command.substr(0, 40);
  }
  auto blank = app.call("execute_terminal_command", {{"sessionId", id}, {"command", "  "}});
  EXPECT_EQ(blank.error(), "Escribe un comando para ejecutarlo en el repositorio.");
  auto unknown = app.call("execute_terminal_command", {{"sessionId", "terminal-99"}, {"command", "true"}});
  EXPECT_EQ(unknown.error(), "La sesión del terminal ya no está disponible. Ábrela de nuevo.");
  EXPECT_TRUE(app.call("close_terminal_session", {{"sessionId", id}}).ok());
}

// A quick part runs where the call arrives, where resolving a repository (a Git run) must not.
TEST(TerminalQuickAnswer, QuickRowsArePoolCommandsWithoutRepositoryArguments) {
  int quick = 0;
  for (const CommandDef& def : command_table()) {
    if (def.quick == nullptr) continue;
    ++quick;
    EXPECT_EQ(def.mode, Mode::AsyncPool) << def.name;
    for (const ArgSpec& arg : def.args) EXPECT_NE(arg.type, ArgType::Repo) << def.name << " " << arg.key;
  }
  EXPECT_GT(quick, 0);
}

}  // namespace
}  // namespace tw
