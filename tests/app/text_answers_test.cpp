// Pages take every answer as JSON text: for each command it is the text of the value the
// command gives a caller taking values, errors alike, whether the command writes its text
// straight from its records or through its value.
#include <gtest/gtest.h>

#include <optional>

#include "../git/git_test_support.h"
#include "app/dispatcher.h"
#include "app/headless_app.h"
#include "core/json_text.h"

namespace tw {
namespace {

using namespace gittest;

// Only `respond` is set on the request, so the command has to answer with a value; `as_text` sets
// only `respond_text`. The callbacks capture `out` by reference, which holds because `run_until`
// keeps this frame alive until the answer is in.
Result<Json> as_value(HeadlessApp& app, const std::string& name, const Json& args) {
  std::optional<Result<Json>> out;
  CommandRequest request;
  request.name = name;
  request.args = args;
  request.respond = [&](Result<Json> r) {
    // Moved to the heap so that the posted closure carries just a pointer and stays copyable.
    // `out` is filled by the posted task, not by `respond` itself, whichever thread calls it.
    auto shared = std::make_shared<Result<Json>>(std::move(r));
    app.post_to_main([&out, shared] { out.emplace(std::move(*shared)); });
  };
  EXPECT_TRUE(invoke_handler(app, request)) << name;
  app.run_until([&] { return out.has_value(); });
  return std::move(*out);
}

Result<std::string> as_text(HeadlessApp& app, const std::string& name, const Json& args) {
  std::optional<Result<std::string>> out;
  CommandRequest request;
  request.name = name;
  request.args = args;
  request.respond_text = [&](Result<std::string> r) {
    auto shared = std::make_shared<Result<std::string>>(std::move(r));
    app.post_to_main([&out, shared] { out.emplace(std::move(*shared)); });
  };
  EXPECT_TRUE(invoke_handler(app, request)) << name;
  app.run_until([&] { return out.has_value(); });
  return std::move(*out);
}

// Both overloads put the same prefix before an error, so a failure in one form matches only a
// failure with the same message in the other.
std::string shown(const Result<Json>& value) { return value ? json_text(value.value()) : "error: " + value.error(); }
std::string shown(const Result<std::string>& text) { return text ? text.value() : "error: " + text.error(); }

TEST(TextAnswers, EveryCommandAnswersTheTextOfItsValue) {
  TempDir dir;
  const std::string repo = dir / "repo";
  init_repo(repo);
  // Accented names, quotes in a file name and a message of several lines make the two ways of
  // writing JSON agree on escaping too.
  const std::string first = commit_files(repo, {{"a.txt", "uno\n"}, {"canción.txt", "x\n"}}, "primero");
  git_out(repo, {"mv", "a.txt", "b.txt"});
  const std::string second = commit_files(repo, {{"c \"q\".txt", "c\n"}}, "segundo\n\ncuerpo");
  // Left uncommitted: one tracked file edited and one untracked, so the work tree is not clean
  // when the commands read it.
  write_file(repo + "/canción.txt", "y\n");
  write_file(repo + "/nuevo ñ.txt", "n\n");
  const std::string plain = dir / "plain";
  fs::create_directories(plain);
  const std::vector<std::pair<std::string, Json>> calls = {
      {"inspect_repository", {{"path", repo}}},
      {"inspect_repository", {{"path", plain}}},
      {"inspect_repository", Json::object()},
      {"list_history", {{"repoPath", repo}}},
      {"list_history", {{"repoPath", plain}}},
      {"list_newest_history", {{"repoPath", repo}}},
      {"get_commit_detail", {{"repoPath", repo}, {"commitHash", second}}},
      {"get_commit_detail", {{"repoPath", repo}, {"commitHash", first}}},
      {"get_commit_detail", {{"repoPath", repo}, {"commitHash", "--output=/tmp/x"}}},
      {"current_head", {{"repoPath", repo}}},  // a pool command without a text writer
      {"compare_commits", {{"repoPath", repo}, {"leftCommit", first}, {"rightCommit", second}}},  // immediate
  };
  for (bool inline_pool : {false, true}) {
    HeadlessApp app;
    if (inline_pool) app.run_pool_work_inline();
    for (const auto& [name, args] : calls) {
      // Both calls read the same repository one after the other, so a command added to `calls`
      // must not change what it reports.
      const std::string value = shown(as_value(app, name, args));
      EXPECT_EQ(shown(as_text(app, name, args)), value) << name << " " << args.dump();
      // Two empty answers would compare equal above.
      EXPECT_NE(value, "") << name;
    }
  }
}

TEST(TextAnswers, TextWritersServePoolCommandsOfTheTable) {
  int writers = 0;
  for (const CommandDef& def : command_table()) {
    if (def.text == nullptr) continue;
    ++writers;
    EXPECT_EQ(def.mode, Mode::AsyncPool) << def.name;
  }
  // With no writer in the table the loop would check nothing and still pass.
  EXPECT_GT(writers, 0);
}

}  // namespace
}  // namespace tw
