#include "git/runner.h"

#include <gtest/gtest.h>

#include "core/text.h"
#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;

TEST(MapGitOutput, ChoosesTheTextOfTheOutcome) {
  struct Case {
    int code;
    std::string out, err;
    bool ok;
    std::string text;
  };
  const Case cases[] = {
      {0, "", "warning only\n", true, ""},
      {0, "line\n", "", true, "line\n"},
      {1, "  done \n", "", false, "done"},
      {128, "out", "  fatal: bad\n", false, "fatal: bad"},
      {1, " \n", "\t", false, "Git devolvió un error desconocido"},
      // Standard output as the message is what a terminal would show of it.
      {1, "\x1b[31mbad\x1b[m\r\x1b[Kworse\n", "", false, "worse"},
      {0, "caf\xE9", "", true, "caf\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    auto result = map_git_output(c.code, c.out, c.err);
    ASSERT_EQ(result.ok(), c.ok) << c.code << c.out;
    EXPECT_EQ(c.ok ? result.value() : result.error(), c.text);
  }
  EXPECT_EQ(trim_git_output("\n  x y \xC2\xA0"), "x y");
}

// Answers every run with one outcome, showing its output to the reader `step` bytes at a
// time first (all at the end when `step` is 0, as a runner that never shows it would).
class SteppingRunner final : public GitRunner {
 public:
  SteppingRunner(platform::ChildOutcome outcome, std::size_t step) : outcome_(std::move(outcome)), step_(step) {}
  platform::ChildOutcome run(const GitCall& call) override {
    if (step_ > 0 && call.on_output)
      for (std::size_t end = step_; end < outcome_.out.size() + step_; end += step_)
        call.on_output(std::string_view(outcome_.out).substr(0, std::min(end, outcome_.out.size())));
    return outcome_;
  }

 private:
  platform::ChildOutcome outcome_;
  std::size_t step_;
};

TEST(RunGitLines, TheLinesOfTheWholeOutputWhereverTheReadsEnd) {
  const std::string outputs[] = {
      "",
      "one\n",
      "one\ntwo\n\nfour",
      "crlf\r\nkept\r",
      "caf\xE9\nok\n",
      "cut \xE2\x82\nafter\n",
      "\xF0\x9F\x98\x80 smile\n\xF0\x9F\n",
  };
  for (const std::string& text : outputs) {
    platform::ChildOutcome outcome;
    outcome.exit_code = 0;
    outcome.out = text;
    SteppingRunner whole(outcome, 0);
    const std::string decoded = run_git(whole, GitCall{"/", {"x"}}).value();
    const std::vector<std::string_view> expected = split_lines(decoded);
    for (std::size_t step : {0, 1, 2, 3, 5, 64}) {
      SteppingRunner runner(outcome, step);
      std::vector<std::string> lines;
      auto run = run_git_lines(runner, GitCall{"/", {"x"}}, [&](std::string_view line) { lines.emplace_back(line); });
      ASSERT_TRUE(run) << text;
      EXPECT_EQ(lines, std::vector<std::string>(expected.begin(), expected.end())) << text << " step " << step;
    }
  }

  platform::ChildOutcome failed;
  failed.exit_code = 128;
  failed.out = "partial\n";
  failed.err = "fatal: not a git repository\n";
  SteppingRunner runner(failed, 3);
  auto run = run_git_lines(runner, GitCall{"/", {"x"}}, [](std::string_view) {});
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error(), "Git no encontró ningún repositorio en esta carpeta: puede que se haya movido o eliminado.");
  EXPECT_EQ(run.err().detail, "fatal: not a git repository");
}

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_repo(dir.path());
    commit_files(dir.path(), {{"a.txt", "a\n"}}, "first");
  }
  TempDir dir;
};

TEST_F(RunnerTest, SuccessIsStandardOutputUntrimmedAndFailureGitsOwnText) {
  auto ok = run_git(system_git(), dir.path(), {"rev-parse", "--abbrev-ref", "HEAD"});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok.value(), "main\n");
  auto bad = run_git(system_git(), dir.path(), {"cat-file", "-t", "nosuchref"});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "fatal: Not a valid object name nosuchref");
  // A failure of a kind that has a sentence answers it, with Git's own text as the detail.
  auto missing = run_git(system_git(), dir.path(), {"rev-parse", "--verify", "nosuchref"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error_kind(), ErrKind::NotFound);
  EXPECT_EQ(missing.err().detail, "fatal: Needed a single revision");
}

TEST_F(RunnerTest, MissingWorkingFolderCannotStartGit) {
  auto run = run_git(system_git(), dir / "gone", {"status"});
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error(), "No se pudo ejecutar Git: No such file or directory");
}

TEST_F(RunnerTest, StdinReachesGitAndAnEmptyInputEndsAtOnce) {
  auto hashed = run_git(system_git(), GitCall{dir.path(), {"hash-object", "--stdin"}, {}, "a\n"});
  ASSERT_TRUE(hashed);
  EXPECT_EQ(hashed.value(), git_out(dir.path(), {"rev-parse", "HEAD:a.txt"}));
  auto empty = run_git(system_git(), GitCall{dir.path(), {"hash-object", "--stdin"}, {}, ""});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty.value(), "e69de29bb2d1d6434b8b29ae775ad8c2e48c5391\n");
}

TEST_F(RunnerTest, GitThatExitsBeforeReadingItsInputIsReportedNotFatal) {
  std::string patch(8 * 1024 * 1024, '+');
  auto run = run_git(system_git(), GitCall{dir.path(), {"rev-parse", "HEAD"}, {}, patch});
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error(), "No se pudo escribir el patch para Git: Broken pipe");
  EXPECT_TRUE(run_git(system_git(), dir.path(), {"status"}));
}

TEST_F(RunnerTest, RepositoryLocationAndLanguageOfTheApplicationDoNotLeakIntoGit) {
  TempDir other;
  init_repo(other.path());
  ::setenv("GIT_DIR", (other / ".git").c_str(), 1);
  ::setenv("GIT_WORK_TREE", other.path().c_str(), 1);
  ::setenv("LANGUAGE", "es", 1);
  ::setenv("GIT_EDITOR", "vi", 1);
  auto top = run_git(system_git(), dir.path(), {"rev-parse", "--show-toplevel"});
  auto editor = run_git(system_git(), dir.path(), {"var", "GIT_EDITOR"});
  auto env = run_git(system_git(), dir.path(), {"-c", "alias.showenv=!env", "showenv"});
  ::unsetenv("GIT_DIR");
  ::unsetenv("GIT_WORK_TREE");
  ::unsetenv("LANGUAGE");
  ::unsetenv("GIT_EDITOR");
  ASSERT_TRUE(top);
  EXPECT_EQ(top.value(), dir.path() + "\n");
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor.value(), "true\n");
  ASSERT_TRUE(env);
  for (const char* expected : {"GIT_TERMINAL_PROMPT=0\n", "LC_ALL=C.UTF-8\n", "GIT_LITERAL_PATHSPECS=1\n"})
    EXPECT_NE(env.value().find(expected), std::string::npos) << expected;
  for (const char* absent : {"LANGUAGE=", "GIT_WORK_TREE="})
    EXPECT_EQ(env.value().find(absent), std::string::npos) << absent;
}

TEST_F(RunnerTest, PairsOfTheCallsEnvironmentComeLastAndWin) {
  auto editor =
      run_git(system_git(), GitCall{dir.path(), {"var", "GIT_EDITOR"}, {{"GIT_EDITOR", "nano"}, {"GIT_EDITOR", "ed"}}});
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor.value(), "ed\n");
}

TEST_F(RunnerTest, PathsAreLiteralSoAPatternNamesOnlyItself) {
  commit_files(dir.path(), {{"*.txt", "star\n"}, {"b.txt", "b\n"}, {":!a.txt", "magic\n"}}, "odd names");
  auto star = run_git(system_git(), dir.path(), {"ls-files", "--", "*.txt"});
  ASSERT_TRUE(star);
  EXPECT_EQ(star.value(), "*.txt\n");
  auto magic = run_git(system_git(), dir.path(), {"ls-files", "--", ":!a.txt"});
  ASSERT_TRUE(magic);
  EXPECT_EQ(magic.value(), ":!a.txt\n");
}

TEST_F(RunnerTest, LargeOutputsOnBothStreamsDoNotStall) {
  // A 12 MiB blob printed on standard output while Git also writes to standard error.
  std::string big(12 * 1024 * 1024, 'z');
  write_file(dir / "big.bin", big);
  std::string blob = trimmed(git_out(dir.path(), {"hash-object", "-w", "big.bin"}));
  auto run = run_git(system_git(), GitCall{dir.path(), {"cat-file", "blob", blob}, {{"GIT_TRACE", "1"}}});
  ASSERT_TRUE(run);
  EXPECT_EQ(run.value().size(), big.size());
  auto raw = system_git().run(GitCall{dir.path(), {"cat-file", "blob", blob}});
  EXPECT_EQ(raw.exit_code, 0);
  EXPECT_EQ(raw.out, big);
}

}  // namespace
}  // namespace tw::git
