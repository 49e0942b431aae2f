// A repository argument whose folder may be gone (the rows that answer and clean up pending
// merges and rebases): the dispatcher resolves it once, to the repository's root when it
// resolves, else to the folder as written without "." or ".." steps, keeping why it did not
// resolve; relative and blank folders are refused as every repository argument is. The rows
// answer a deleted folder exactly as they did when their bodies resolved it themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "../git/git_test_support.h"
#include "../support/run_definition.h"
#include "../workspace/workspace_test_support.h"
#include "app/dispatcher.h"
#include "app/headless_app.h"
#include "core/result.h"
#include "repository_layout.h"

namespace tw {
namespace {

using namespace tw::gittest;
namespace fs = std::filesystem;

constexpr const char* kGone = "El repositorio seleccionado ya no está disponible.";
constexpr const char* kNotRepository = "La carpeta seleccionada no es un repositorio Git.";
constexpr const char* kRelative = "La carpeta del repositorio debe indicarse con una ruta absoluta.";

// What the body was given: the text as received, the folder, and the root or its refusal.
Result<Json> echo(const CommandContext& ctx) {
  Json out{{"text", ctx.args.str("repoPath")}, {"folder", ctx.args.repo("repoPath")}};
  auto root = ctx.args.resolved_repo("repoPath");
  if (root) {
    out["root"] = root.value();
  } else {
    out["refusal"] = root.error();
    out["kind"] = kind_name(root.error_kind());
  }
  return out;
}

constexpr CommandDef kEcho{"echo_gone_repository", Mode::AsyncPool, {}, {{"repoPath", ArgType::GoneRepo}}, &echo,
                           Writes::Nothing};

Result<Json> run(HeadlessApp& app, const CommandDef& def, Json args) {
  return testing::run_definition(app, def, std::move(args));
}

using Layout = testing::RepositoryLayout;

TEST(GoneRepositoryArgument, TheBodyGetsTheRootOrTheNormalisedFolderWithItsRefusal) {
  wstest::DataHome home;
  Layout layout;
  HeadlessApp app;
  struct Row {
    std::string text;
    std::string folder;
    const char* refusal;  // nullptr: the folder is the root
  };
  const std::vector<Row> rows{
      {layout.repo, layout.repo, nullptr},
      {layout.sub, layout.repo, nullptr},
      {layout.sub + "/../deeper/", layout.repo, nullptr},
      {layout.missing, layout.missing, kGone},
      {layout.missing + "/./inner/../", layout.missing, kGone},
      {layout.missing + "///", layout.missing, kGone},
      {layout.plain, layout.plain, kNotRepository},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    auto answer = run(app, kEcho, Json{{"repoPath", row.text}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer.value()["text"], row.text);
    EXPECT_EQ(answer.value()["folder"], row.folder);
    if (row.refusal == nullptr) {
      EXPECT_EQ(answer.value()["root"], layout.repo);
    } else {
      EXPECT_EQ(answer.value()["refusal"], row.refusal);
      EXPECT_EQ(answer.value()["kind"], "repository-unavailable");
    }
  }
  for (const char* text : {"repo", "./repo", "", "~/repo"}) {
    SCOPED_TRACE(text);
    auto answer = run(app, kEcho, Json{{"repoPath", text}});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), kRelative);
    EXPECT_EQ(answer.error_kind(), ErrKind::Validation);
  }
}

struct GoneRow {
  const char* command;
  Json extra;                 // the row's other arguments
  std::optional<Json> value;  // the answer, when it succeeds
  const char* refusal;        // else its message
  ErrKind kind = ErrKind::Other;
};

std::vector<GoneRow> gone_rows() {
  const Json id{{"operationId", "merge-1-2-3"}};
  return {
      {"get_pending_merge", Json::object(), Json(nullptr), nullptr},
      {"abort_merge", Json::object(), std::nullopt, kGone, ErrKind::RepositoryUnavailable},
      {"cleanup_merge_operation", id, std::nullopt, "La operación pendiente ya no existe.", ErrKind::NotFound},
      {"get_pending_rebase", Json::object(), Json(nullptr), nullptr},
      {"abort_rebase", Json::object(), std::nullopt, kGone, ErrKind::RepositoryUnavailable},
      {"cleanup_rebase_operation", id, std::nullopt, "La operación pendiente ya no existe.", ErrKind::NotFound},
      {"get_rebase_push_state", Json::object(), std::nullopt, kGone, ErrKind::RepositoryUnavailable},
      {"force_push_rebase", Json::object(), std::nullopt, kGone, ErrKind::RepositoryUnavailable},
  };
}

Result<Json> call(HeadlessApp& app, const GoneRow& row, const std::string& folder) {
  Json args = row.extra;
  args["repoPath"] = folder;
  return app.call(row.command, args);
}

std::string describe(const Result<Json>& answer) {
  return answer ? "ok " + answer.value().dump()
                : "error " + std::string(kind_name(answer.error_kind())) + " " + answer.error();
}

TEST(GoneRepositoryArgument, EachPendingOperationRowAnswersADeletedFolderAsBefore) {
  wstest::DataHome home;
  Layout layout;
  HeadlessApp app;
  const std::string deleted = layout.dir / "deleted";
  init_repo(deleted);
  commit_files(deleted, {{"a.txt", "a\n"}}, "first");
  fs::remove_all(deleted);
  for (const GoneRow& row : gone_rows()) {
    for (const std::string& folder : {deleted, deleted + "/", deleted + "/inner"}) {
      SCOPED_TRACE(std::string(row.command) + " " + folder);
      auto answer = call(app, row, folder);
      if (row.value) {
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(answer.value(), *row.value);
      } else {
        ASSERT_FALSE(answer) << answer.value().dump();
        EXPECT_EQ(answer.error(), row.refusal);
        EXPECT_EQ(answer.error_kind(), row.kind);
      }
    }
    SCOPED_TRACE(row.command);
    auto relative = call(app, row, "deleted");
    ASSERT_FALSE(relative);
    EXPECT_EQ(relative.error(), kRelative);
    EXPECT_EQ(relative.error_kind(), ErrKind::Validation);
    // A folder inside a live repository is answered as its root is.
    EXPECT_EQ(describe(call(app, row, layout.sub)), describe(call(app, row, layout.repo)));
  }
}

// A merge and a rebase stopped by a conflict in the work tree itself (no record) are aborted
// from a folder inside the repository: the abort runs at the root the dispatcher resolved.
TEST(GoneRepositoryArgument, AnAbortFromASubfolderRunsAtTheRoot) {
  wstest::DataHome home;
  for (const char* kind : {"merge", "rebase"}) {
    SCOPED_TRACE(kind);
    Layout layout;
    HeadlessApp app;
    const std::string& repo = layout.repo;
    git_out(repo, {"config", "user.name", "Ana"});
    git_out(repo, {"config", "user.email", "ana@example.com"});
    git_out(repo, {"checkout", "-q", "-b", "topic"});
    commit_files(repo, {{"inner/deeper/a.txt", "topic\n"}}, "topic");
    git_out(repo, {"checkout", "-q", "-"});
    commit_files(repo, {{"inner/deeper/a.txt", "main\n"}}, "main");
    const std::string before = trimmed(git_out(repo, {"rev-parse", "HEAD"}));
    const bool merge = std::string(kind) == "merge";
    if (merge) {
      ASSERT_NE(git_status(repo, {"merge", "topic"}), 0);
    } else {
      ASSERT_NE(git_status(repo, {"rebase", "topic"}), 0);
    }
    auto aborted = app.call(merge ? "abort_merge" : "abort_rebase", Json{{"repoPath", layout.sub}});
    ASSERT_TRUE(aborted) << aborted.error();
    EXPECT_EQ(aborted.value()["status"], "aborted");
    EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "HEAD"})), before);
    EXPECT_EQ(trimmed(git_out(repo, {"status", "--porcelain"})), "");
  }
}

}  // namespace
}  // namespace tw
