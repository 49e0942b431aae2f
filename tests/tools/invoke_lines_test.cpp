// tarnwick-invoke --lines: many commands through one process, answered in order, with
// malformed lines answered and passed over, and state living from one call to the next.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "../git/git_test_support.h"
#include "../support/eventually.h"
#include "core/json.h"
#include "lines_process.h"

namespace tw {
namespace {

using gittest::TempDir;
namespace fs = std::filesystem;

std::string program() { return std::string(TARNWICK_BINARY_DIR) + "/tarnwick-invoke"; }

// getline drops the line ends and keeps empty lines, so "a\n\nb\n" gives three entries; the
// newline at the end adds no fourth.
std::vector<std::string> split_answer_lines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string request(const std::string& name, const Json& args) { return name + "\t" + args.dump(); }

// Looks at the process from outside, through the links in its /proc descriptor folder. A folder
// that cannot be opened yields 0, and a descriptor closed before its link is read has an empty
// target and is not counted.
int inotify_handles(pid_t pid) {
  int count = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code ignored;
    if (fs::read_symlink(entry.path(), ignored).string() == "anon_inode:inotify") ++count;
  }
  return count;
}

// Gives each test a new repository with one commit, whose id is kept in `hash` as the expected
// head. A skip in SetUp() keeps the test body from running.
class InvokeLines : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gittest::have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
    gittest::init_repo(repo);
    hash = gittest::commit_files(repo, {{"a.txt", "one\n"}}, "first");
  }
  // Declared before `repo`, whose initializer uses it.
  TempDir dir;
  std::string repo = dir / "repo";
  std::string hash;
};

struct LineCase {
  std::string line;
  std::string answer;  // the whole answer, or its start when `starts` is set
  bool starts = false;
};

TEST_F(InvokeLines, AnswersEveryLineInOrderAndGoesOnAfterMalformedOnes) {
  // Sent first, again after the malformed lines, and last: the same answer each time shows that a
  // refused line leaves the process working.
  const std::string head = request("current_head", {{"repoPath", repo}});
  const std::string head_answer = "{\"ok\":\"" + hash + "\"}";
  // An empty line and one that starts with a tab both lack a name. A name with no tab, or with
  // nothing after the tab, counts as having no arguments, so the error names the missing repoPath
  // rather than bad JSON. A carriage return before the line end is ignored.
  const std::vector<LineCase> cases = {
      {head, head_answer},
      {"current_head\t{\"repoPath\":", "{\"error\":\"the arguments are not valid JSON\",\"kind\":\"validation\"}"},
      {request("list_history", {{"repoPath", repo}}), "{\"ok\":[{\"hash\":\"" + hash + "\"", true},
      {"", "{\"error\":\"missing command name\",\"kind\":\"validation\"}"},
      {"\t{}", "{\"error\":\"missing command name\",\"kind\":\"validation\"}"},
      {"no_such_command\t{}", "{\"error\":\"Command no_such_command not found\",\"kind\":\"not-found\"}"},
      {"list_history", "{\"error\":\"invalid args `repoPath` for command `list_history`", true},
      {"current_head\t", "{\"error\":\"invalid args `repoPath` for command `current_head`", true},
      {head + "\r", head_answer},
      {request("inspect_repository", {{"path", repo}}), "{\"ok\":{", true},
      {head, head_answer},
  };
  std::string input;
  for (const auto& c : cases) input += c.line + "\n";
  input.pop_back();  // the last line ends at the end of the input, without a line end

  auto run = gittest::run_program(TARNWICK_BINARY_DIR, program(), {"--lines"}, input);
  ASSERT_EQ(run.failure, platform::ChildFailure::None) << run.failure_text;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  auto answers = split_answer_lines(run.out);
  // Must hold before the loop, which reads both lists by the same index.
  ASSERT_EQ(answers.size(), cases.size()) << run.out;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    if (cases[i].starts)
      EXPECT_EQ(answers[i].rfind(cases[i].answer, 0), 0u) << "line " << i << ": " << answers[i];
    else
      EXPECT_EQ(answers[i], cases[i].answer) << "line " << i;
  }
}

// Arrays nested `levels` deep: "[[[...]]]".
std::string nested_arrays(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST_F(InvokeLines, DeeplyNestedArgumentsAreRefusedAndTheProcessGoesOn) {
  const std::string too_deep =
      "{\"error\":\"Los datos recibidos tienen demasiados niveles anidados y no se pueden leer.\","
      "\"kind\":\"validation\"}";
  const std::string head = request("current_head", {{"repoPath", repo}});
  const std::string head_answer = "{\"ok\":\"" + hash + "\"}";
  // The last refused line never closes its braces and "{{" is not JSON, yet its answer speaks of
  // depth and not of syntax, so nesting is judged ahead of the parser's verdict.
  const std::vector<LineCase> cases = {
      {"list_tags\t{\"a\":" + nested_arrays(70'000) + ",\"b\":1}", too_deep},
      {head, head_answer},
      {"save_workspace_state\t{\"state\":" + nested_arrays(70'000) + "}", too_deep},
      {"interactive_rebase\t{\"repoPath\":\"" + repo +
           "\",\"sourceBranch\":\"main\",\"baseBranch\":\"main\","
           "\"plan\":" +
           nested_arrays(300'000) + "}",
       too_deep},
      // Objects count as well as arrays.
      {"list_tags\t" + std::string(70'000, '{'), too_deep},
      {head, head_answer},
  };
  std::string input;
  for (const auto& c : cases) input += c.line + "\n";
  auto run = gittest::run_program(TARNWICK_BINARY_DIR, program(), {"--lines"}, input);
  ASSERT_EQ(run.failure, platform::ChildFailure::None) << run.failure_text;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  auto answers = split_answer_lines(run.out);
  ASSERT_EQ(answers.size(), cases.size()) << run.out.substr(0, 500);
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(answers[i], cases[i].answer) << "line " << i;
}

// The object around the arrays counts too: 127 arrays inside it make 128 levels. An error about
// repoPath, instead of the one about nesting, shows that the arguments got through.
TEST_F(InvokeLines, ArgumentsWithinTheNestingLimitReachTheCommand) {
  // At the limit the text is parsed and the command decodes it: list_tags names its own key.
  auto run = gittest::run_program(TARNWICK_BINARY_DIR, program(), {"--lines"},
                                  "list_tags\t{\"a\":" + nested_arrays(127) + "}\n");
  ASSERT_EQ(run.failure, platform::ChildFailure::None) << run.failure_text;
  EXPECT_EQ(run.out.rfind("{\"error\":\"invalid args `repoPath` for command `list_tags`", 0), 0u) << run.out;
}

// No input gives no output, unlike an empty line, which is answered with "missing command name".
TEST_F(InvokeLines, EndOfInputEndsWithSuccess) {
  auto run = gittest::run_program(TARNWICK_BINARY_DIR, program(), {"--lines"}, std::string_view{});
  ASSERT_EQ(run.failure, platform::ChildFailure::None) << run.failure_text;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "");
}

TEST_F(InvokeLines, WindowLabelAppliesToEveryLine) {
  auto run = gittest::run_program(TARNWICK_BINARY_DIR, program(), {"--window", "main", "--lines"},
                                  request("current_head", {{"repoPath", repo}}) + "\n" + "nothing\t{}\n");
  ASSERT_EQ(run.failure, platform::ChildFailure::None) << run.failure_text;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "{\"ok\":\"" + hash + "\"}\n{\"error\":\"Command nothing not found\",\"kind\":\"not-found\"}\n");
}

// One process serves all three rounds, so an answer held over from an earlier call would show an
// old hash.
TEST_F(InvokeLines, EachAnswerComesBeforeTheNextLineIsSent) {
  linestest::LinesProcess lines({"--lines"});
  ASSERT_TRUE(lines.started());
  for (int i = 0; i < 3; ++i) {
    // The text differs in each round so that there is a change to commit and a new hash to expect.
    std::string second = gittest::commit_files(repo, {{"a.txt", "step " + std::to_string(i) + "\n"}}, "next");
    // The repository changes between calls; each answer sees the state at its own call.
    EXPECT_EQ(lines.call(request("current_head", {{"repoPath", repo}})), "{\"ok\":\"" + second + "\"}");
  }
  // finish() closes the input, drains the output into rest() and then waits, so an empty rest()
  // means one output line per request and no more.
  EXPECT_EQ(lines.finish(), 0);
  EXPECT_TRUE(lines.rest().empty());
}

TEST_F(InvokeLines, WatcherStartedByOneCallLivesUntilAnotherStopsIt) {
  linestest::LinesProcess lines({"--lines"});
  ASSERT_TRUE(lines.started());
  // Zero at the start means that a handle seen later came with the watcher.
  ASSERT_EQ(inotify_handles(lines.pid()), 0);

  EXPECT_EQ(lines.call(request("start_repository_watcher", {{"repoPath", repo}})), "{\"ok\":null}");
  // Polled, so the test does not depend on the handle being open when the answer arrives.
  EXPECT_TRUE(testsupport::eventually([&] { return inotify_handles(lines.pid()) == 1; }));
  // An unrelated call in between: the watcher must outlast the next request as well as its own.
  EXPECT_EQ(lines.call(request("current_head", {{"repoPath", repo}})), "{\"ok\":\"" + hash + "\"}");
  EXPECT_EQ(inotify_handles(lines.pid()), 1) << "the watcher ended with the call that started it";

  EXPECT_EQ(lines.call(request("stop_repository_watcher", {{"repoPath", repo}})), "{\"ok\":null}");
  EXPECT_TRUE(testsupport::eventually([&] { return inotify_handles(lines.pid()) == 0; }));
  EXPECT_EQ(lines.finish(), 0);
}

struct UsageCase {
  std::vector<std::string> args;
  int exit_code;
};

// Exit status 2 marks a usage error: a command next to --lines, --lines twice, or --window with no
// label. The two options work in either order. The input is empty, so the accepted forms end with
// 0 at once.
TEST(InvokeUsage, LinesModeTakesNoCommandOnTheCommandLine) {
  if (!gittest::have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const std::vector<UsageCase> cases = {
      {{"--lines", "current_head"}, 2},
      {{"--lines", "--lines"}, 2},
      {{"--window"}, 2},
      {{"--lines", "--window"}, 2},
      {{"--lines"}, 0},
      {{"--window", "main", "--lines"}, 0},
      {{"--lines", "--window", "main"}, 0},
  };
  for (const auto& c : cases) {
    auto run = gittest::run_program(TARNWICK_BINARY_DIR, program(), c.args, std::string_view{});
    ASSERT_EQ(run.failure, platform::ChildFailure::None) << run.failure_text;
    std::string joined;
    for (const auto& arg : c.args) joined += " " + arg;
    EXPECT_EQ(run.exit_code, c.exit_code) << joined << ": " << run.err;
  }
}

}  // namespace
}  // namespace tw
