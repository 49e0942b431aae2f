// The pull-request rows of the command table, called through the real dispatcher: the
// arguments reach the bodies, argument types are the command layer's business, and a failed
// check answers before the sign-in is read (these calls never reach the keyring or GitHub).
#include <gtest/gtest.h>

#include <string>

#include "app/headless_app.h"

namespace tw {
namespace {

// Calls the pull-request commands by name with JSON arguments and looks at how they fail. No
// server or sign-in is set up, so each call has to end at a check that comes before those are
// needed. The first test passes arguments of the right types with a bad value and expects the
// sentence of the check; the second passes a wrong type and expects the command layer's message
// naming the argument.
const std::string kSha(40, 'a');
constexpr const char* kPathMessage = "El remoto no contiene un owner o repositorio de GitHub válido.";

TEST(PullRequestRows, EveryCommandChecksItsArgumentsBeforeAnythingElse) {
  struct Case {
    const char* name;
    Json args;
    std::string message;
  };
  // The types must be right here, since a type error would be answered first with another text.
  // The title of 257 characters is one over the limit, "Open" fails because the filter minds its
  // case, and the space before the hash is not trimmed away. A pullNumber of 0 passes the type
  // check, so the bad path is what gets reported.
  const Case cases[] = {
      {"github_create_pull_request",
       {{"owner", ".."},
        {"repository", "demo"},
        {"headBranch", "x"},
        {"baseBranch", "main"},
        {"title", "T"},
        {"body", ""},
        {"draft", false}},
       kPathMessage},
      {"github_create_pull_request",
       {{"owner", "ana"},
        {"repository", "demo"},
        {"headBranch", "x"},
        {"baseBranch", "main"},
        {"title", std::string(257, 't')},
        {"body", ""},
        {"draft", true}},
       "El título debe tener entre 1 y 256 caracteres."},
      {"github_get_pull_request", {{"owner", "ana"}, {"repository", "de mo"}, {"pullNumber", 1}}, kPathMessage},
      {"github_list_pull_requests",
       {{"owner", "ana"}, {"repository", "demo"}, {"state", "Open"}},
       "El filtro de Pull Requests no es válido."},
      {"github_list_issue_comments", {{"owner", "."}, {"repository", "demo"}, {"pullNumber", 0}}, kPathMessage},
      {"github_list_review_comments", {{"owner", "ana"}, {"repository", ".."}, {"pullNumber", 0}}, kPathMessage},
      {"github_list_check_runs",
       {{"owner", "ana"}, {"repository", "demo"}, {"commitSha", " " + kSha}},
       "GitHub devolvió una referencia de commit no válida."},
  };
  HeadlessApp app;
  for (const Case& c : cases) {
    auto answer = app.call(c.name, c.args);
    ASSERT_FALSE(answer.ok()) << c.name;
    EXPECT_EQ(answer.error(), c.message) << c.name;
  }
}

TEST(PullRequestRows, PullNumbersMustBeUnsignedIntegers) {
  HeadlessApp app;
  for (const char* name : {"github_get_pull_request", "github_list_issue_comments", "github_list_review_comments"}) {
    // 1e3 is a whole number but is held as floating point, and "7" is text, so neither is
    // converted.
    for (const Json& number : {Json(-1), Json(1.5), Json(1e3), Json("7"), Json(nullptr)}) {
      // The owner "." would fail the path check, so a message about `pullNumber` shows that types
      // are checked first.
      auto answer = app.call(name, {{"owner", "."}, {"repository", "demo"}, {"pullNumber", number}});
      ASSERT_FALSE(answer.ok()) << name << " " << number.dump();
      EXPECT_TRUE(answer.error().starts_with("invalid args `pullNumber` for command `" + std::string(name) + "`"))
          << answer.error();
    }
  }
  // The other arguments are valid, so the refusal comes from `draft` alone: the text "false" is
  // not taken as a boolean.
  auto draft = app.call("github_create_pull_request", {{"owner", "ana"},
                                                       {"repository", "demo"},
                                                       {"headBranch", "x"},
                                                       {"baseBranch", "main"},
                                                       {"title", "T"},
                                                       {"body", ""},
                                                       {"draft", "false"}});
  ASSERT_FALSE(draft.ok());
  EXPECT_TRUE(draft.error().starts_with("invalid args `draft`")) << draft.error();
}

}  // namespace
}  // namespace tw
