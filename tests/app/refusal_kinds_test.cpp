// Calls refused before anything runs, through the real dispatcher (`tarnwick-invoke --lines`):
// every missing or mistyped argument, a relative folder, a call without the window its command
// needs and a blank required text are validation; an unknown command is not found.
#include <gtest/gtest.h>

#include "../git/git_test_support.h"
#include "../tools/lines_process.h"
#include "core/json.h"

namespace tw {
namespace {

struct Case {
  const char* name;
  Json args;
  const char* kind;
};

TEST(RefusalKinds, RefusedCallsAnswerWithTheirKind) {
  if (!gittest::have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const Json creation = {{"destination", "/tmp/x"}, {"repositoryName", "demo"}, {"initialBranchName", "main"}};
  const Case cases[] = {
      {"list_remotes", Json::object(), "validation"},
      {"list_remotes", {{"repoPath", "relative/folder"}}, "validation"},
      {"inspect_repository", {{"path", 5}}, "validation"},
      {"init_repository",
       [&] {
         Json args = creation;
         args["includeReadme"] = "yes";
         return args;
       }(),
       "validation"},
      {"init_repository",
       [&] {
         Json args = creation;
         args["includeReadme"] = true;
         args["licenseYear"] = 70000;
         return args;
       }(),
       "validation"},
      {"github_get_pull_request", {{"owner", "o"}, {"repository", "r"}, {"pullNumber", -1}}, "validation"},
      {"save_workspace_state", {{"state", Json::array()}}, "validation"},
      {"startup_ready", Json::object(), "validation"},
      {"remember_repository", {{"path", "/tmp/x"}, {"name", "  "}}, "validation"},
      {"start_repository_watcher", {{"repoPath", "  "}}, "validation"},
      {"no_such_command", Json::object(), "not-found"},
  };
  linestest::LinesProcess lines({"--lines"});
  ASSERT_TRUE(lines.started());
  for (const Case& c : cases) {
    auto answer = lines.call(std::string(c.name) + "\t" + c.args.dump());
    ASSERT_TRUE(answer) << c.name;
    const Json parsed = Json::parse(*answer, nullptr, false);
    ASSERT_TRUE(parsed.is_object() && parsed.contains("error")) << *answer;
    EXPECT_EQ(parsed.value("kind", ""), c.kind) << c.name << " " << c.args.dump() << ": " << *answer;
  }
}

}  // namespace
}  // namespace tw
