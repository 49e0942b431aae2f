// A terminal session driven through the test command runner's --lines mode: the session lives
// from one call to the next, and closing it ends its shell.
#include <gtest/gtest.h>

#include <filesystem>

#include "../git/git_test_support.h"
#include "../tools/lines_process.h"
#include "core/json.h"

namespace tw {
namespace {

using gittest::TempDir;

// A missing answer is recorded as a failure and becomes a default Json, so an empty optional is
// not dereferenced and the test goes on to its own checks.
Json answer_of(const std::optional<std::string>& line) {
  EXPECT_TRUE(line.has_value());
  return line ? Json::parse(*line) : Json();
}

// A tab divides the command name from its arguments. dump() without an indent keeps the JSON on
// one line, and call() adds the newline that ends the request.
std::string request(const std::string& name, const Json& args) { return name + "\t" + args.dump(); }

TEST(TerminalLines, ASessionLivesAcrossCalls) {
  if (!gittest::have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  TempDir dir;
  const std::string repo = dir / "repo";
  gittest::init_repo(repo);
  gittest::commit_files(repo, {{"sub/a.txt", "one\n"}}, "first");

  linestest::LinesProcess lines({"--lines"});
  ASSERT_TRUE(lines.started());
  Json shells = answer_of(lines.call(request("list_terminal_shells", Json::object())));
  ASSERT_TRUE(shells["ok"].is_array());
  ASSERT_FALSE(shells["ok"].empty()) << "no shell on this machine";

  // A null shellId takes the first shell listed, as checked below; the later start leaves the key
  // out.
  Json started = answer_of(lines.call(request("start_terminal_session", {{"repoPath", repo}, {"shellId", nullptr}})));
  ASSERT_TRUE(started.contains("ok")) << started.dump();
  const std::string id = started["ok"]["sessionId"];
  EXPECT_EQ(id, "terminal-0");
  EXPECT_EQ(started["ok"]["shellId"], shells["ok"][0]["id"]);
  EXPECT_EQ(started["ok"]["prompt"], repo + " $");

  // Requests carry only the session id and the command, so `repo/sub` in the answer to `git
  // status` can come only from the session remembering `cd sub`.
  Json moved = answer_of(lines.call(request("execute_terminal_command", {{"sessionId", id}, {"command", "cd sub"}})));
  EXPECT_EQ(moved["ok"]["cwd"], repo + "/sub") << moved.dump();
  EXPECT_EQ(moved["ok"]["exitCode"], 0);
  Json status = answer_of(
      lines.call(request("execute_terminal_command", {{"sessionId", id}, {"command", "git status --short ."}})));
  EXPECT_EQ(status["ok"]["cwd"], repo + "/sub");
  EXPECT_EQ(status["ok"]["succeeded"], true);
  // A command that fails is still answered under "ok": the failure shows in succeeded and
  // exitCode, not as an error.
  Json failed =
      answer_of(lines.call(request("execute_terminal_command", {{"sessionId", id}, {"command", "ls nothing"}})));
  EXPECT_EQ(failed["ok"]["succeeded"], false);
  EXPECT_NE(failed["ok"]["exitCode"], 0);

  EXPECT_EQ(answer_of(lines.call(request("close_terminal_session", {{"sessionId", id}}))).dump(), R"({"ok":null})");
  EXPECT_EQ(answer_of(lines.call(request("execute_terminal_command", {{"sessionId", id}, {"command", "pwd"}}))).dump(),
            R"({"error":"La sesión del terminal ya no está disponible. Ábrela de nuevo.","kind":"not-found"})");
  // Ids are not reused: terminal-0 is closed, yet the next session is terminal-1.
  Json next = answer_of(lines.call(request("start_terminal_session", {{"repoPath", repo}})));
  EXPECT_EQ(next["ok"]["sessionId"], "terminal-1");
  // Takes a repository path in place of a session id and runs there.
  Json one_shot =
      answer_of(lines.call(request("run_terminal_command", {{"repoPath", repo}, {"command", "cat sub/a.txt"}})));
  EXPECT_EQ(
      one_shot["ok"].dump(),
      Json({{"command", "cat sub/a.txt"}, {"output", "one\n"}, {"cwd", repo}, {"exitCode", 0}, {"succeeded", true}})
          .dump());
}

}  // namespace
}  // namespace tw
