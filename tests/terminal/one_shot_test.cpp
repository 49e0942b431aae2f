// The one-shot command: /bin/sh -c in a folder, both streams joined, its exit code kept.
#include "terminal/one_shot.h"

#include <gtest/gtest.h>

#include "../desktop/desktop_test_support.h"
#include "../git/git_test_support.h"
#include "core/text.h"

namespace tw::terminal {
namespace {

using gittest::TempDir;

struct OneShotCase {
  std::string command;
  std::string output;
  std::int32_t exit_code;
};

TEST(TerminalOneShot, JoinsTheStreamsAndKeepsTheExitCode) {
  TempDir dir;
  gittest::write_file(dir / "name.txt", "canci\xC3\xB3n\n");
  const std::vector<OneShotCase> cases = {
      {"  cat name.txt  ", "canci\xC3\xB3n\n", 0},
      {"echo out; echo err >&2", "out\n\nerr\n", 0},
      {"printf ' \\n\\n'; echo err >&2", "err\n", 0},
      {"echo only; printf '  ' >&2", "only\n", 0},
      {"exit 1", "", 1},
      {"kill -9 $$", "", 137},
      {"cat", "", 0},
      {"printf 'bad \\377'", "bad \xEF\xBF\xBD", 0},
      {"pwd", dir.path() + "\n", 0},
  };
  for (const auto& c : cases) {
    auto result = run_terminal_command(dir.path(), c.command);
    ASSERT_TRUE(result.ok()) << c.command << ": " << result.error();
    EXPECT_EQ(result.value().command, trim(c.command));
    EXPECT_EQ(result.value().output, c.output) << c.command;
    EXPECT_EQ(result.value().exit_code, c.exit_code) << c.command;
    EXPECT_EQ(result.value().cwd, dir.path());
  }
}

// A command that starts like an option of the interpreter is still the command: the shell
// looks for a program of that name and reports it missing, never takes it as its options.
TEST(TerminalOneShot, ACommandShapedLikeAnOptionIsRunAsACommand) {
  TempDir dir;
  for (const std::string command : {"-rf", "+x", "--version", "-c", "-e true"}) {
    SCOPED_TRACE(command);
    auto result = run_terminal_command(dir.path(), command);
    ASSERT_TRUE(result.ok()) << result.error();
    const std::string name = command.substr(0, command.find(' '));
    EXPECT_EQ(result.value().exit_code, 127) << result.value().output;
    EXPECT_NE(result.value().output.find(name + ": not found"), std::string::npos) << result.value().output;
  }
}

TEST(TerminalOneShot, RefusesAMissingFolderAndABlankCommand) {
  TempDir dir;
  gittest::write_file(dir / "file", "x");
  EXPECT_EQ(run_terminal_command(dir / "missing", "true").error(),
            "El repositorio seleccionado ya no está disponible.");
  EXPECT_EQ(run_terminal_command(dir / "file", "true").error(), "El repositorio seleccionado ya no está disponible.");
  EXPECT_EQ(run_terminal_command(dir.path(), " \t\n").error(), "Escribe un comando para ejecutarlo en el repositorio.");
}

TEST(TerminalOneShot, LongOutputIsCutWithTheNote) {
  TempDir dir;
  auto result = run_terminal_command(dir.path(), "head -c 1000005 /dev/zero | tr '\\0' x");
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value().output, std::string(1'000'000, 'x') + "\n\n[Salida recortada por seguridad visual.]\n");
}

// Editors that would wait (from the application's environment and the repository's
// configuration) are never started: Git says at once that the editor failed. Each would wait
// far longer than the answer takes.
TEST(TerminalOneShot, GitNeverWaitsOnAnEditorAndSaysWhy) {
  // Git hands the editor the file's name: the sleep must not take it as its interval.
  const std::string kWaitingEditor = "sleep 30; true";
  TempDir dir;
  gittest::init_repo(dir.path());
  gittest::commit_files(dir.path(), {{"a.txt", "a\n"}}, "first");
  desktoptest::ScopedEnv editor("GIT_EDITOR", kWaitingEditor);
  desktoptest::ScopedEnv visual("VISUAL", kWaitingEditor);
  gittest::git_out(dir.path(), {"config", "core.editor", kWaitingEditor});
  gittest::git_out(dir.path(), {"config", "sequence.editor", kWaitingEditor});
  const std::string identity =
      "GIT_AUTHOR_NAME=Ana GIT_AUTHOR_EMAIL=ana@example.com GIT_COMMITTER_NAME=Ana "
      "GIT_COMMITTER_EMAIL=ana@example.com ";
  for (const std::string command : {"git commit --allow-empty", "git tag -a v1", "git rebase -i HEAD"}) {
    auto result = run_terminal_command(dir.path(), identity + command);
    ASSERT_TRUE(result.ok()) << command << ": " << result.error();
    EXPECT_NE(result.value().exit_code, 0) << command;
    EXPECT_NE(result.value().output.find("error: There was a problem with the editor 'false'."), std::string::npos)
        << command << ": " << result.value().output;
    // What to do instead comes last, on a line of its own.
    const std::string& output = result.value().output;
    EXPECT_EQ(output.substr(output.size() - kNoEditorHint.size()), kNoEditorHint) << command;
    EXPECT_EQ(output[output.size() - kNoEditorHint.size() - 1], '\n') << command;
  }
  EXPECT_EQ(gittest::trimmed(gittest::git_out(dir.path(), {"rev-list", "--count", "HEAD"})), "1");
}

}  // namespace
}  // namespace tw::terminal
