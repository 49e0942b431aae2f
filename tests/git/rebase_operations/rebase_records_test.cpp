// The rebase records' JSON forms and defaults, their files and store operations, the push
// states, the ownership check of rebase worktrees, the editor folders and the diagnostic line.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "../git_test_support.h"
#include "core/json.h"
#include "git/operation_files.h"
#include "git/rebase_operations/rebase_store.h"

namespace tw::git::rebases {
namespace {

using gittest::read_file;
using gittest::TempDir;
using gittest::write_file;
namespace fs = std::filesystem;

RebaseOperation sample(const std::string& id, const std::string& repo_path) {
  RebaseOperation op;
  op.operation_id = id;
  op.repository_id = repository_id(repo_path);
  op.repository_path = repo_path;
  op.branch_to_rewrite = "feature";
  op.base_branch = "main";
  op.original_workspace_branch = "feature";
  op.started_at = 42;
  op.status = "conflicted";
  op.source_head_before = "aaa";
  op.base_head_before = "bbb";
  return op;
}

// A stored rebase written by an older version: none of the keys that may be missing.
Json minimal_rebase() {
  return Json{{"operationId", "rebase-1-2-3"},
              {"repositoryId", "r"},
              {"repositoryPath", "/r"},
              {"branchToRewrite", "feature"},
              {"baseBranch", "main"},
              {"originalWorkspaceBranch", "feature"},
              {"startedAt", 7},
              {"status", "rebasing"},
              {"sourceHeadBefore", "aaa"},
              {"baseHeadBefore", "bbb"},
              {"isolated", false}};
}

TEST(RebaseRecord, MissingKeysTakeTheirDefaultsAndAreWrittenBackInOrder) {
  auto read = rebase_operation_from_json(minimal_rebase());
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read.value().published_commits, 0u);
  EXPECT_FALSE(read.value().interactive);
  EXPECT_FALSE(read.value().interactive_todo);
  EXPECT_FALSE(read.value().upstream);
  EXPECT_FALSE(read.value().applied_commits);
  EXPECT_EQ(to_json(read.value()).dump(),
            R"({"operationId":"rebase-1-2-3","repositoryId":"r","repositoryPath":"/r","branchToRewrite":"feature",)"
            R"("baseBranch":"main","originalWorkspaceBranch":"feature","temporaryWorktreePath":null,"startedAt":7,)"
            R"("status":"rebasing","sourceHeadBefore":"aaa","baseHeadBefore":"bbb","isolated":false,)"
            R"("failureDetail":null,"upstream":null,"upstreamHeadBefore":null,"publishedCommits":0,)"
            R"("currentCommit":null,"appliedCommits":null,"totalCommits":null,"interactive":false,)"
            R"("interactiveTodo":null})");
}

TEST(RebaseRecord, PlanStepsAndFaults) {
  Json with_plan = minimal_rebase();
  with_plan["interactive"] = true;
  with_plan["appliedCommits"] = 1;
  with_plan["totalCommits"] = 3;
  with_plan["interactiveTodo"] = Json::array({Json{{"hash", "h1"}, {"action", "reword"}, {"message", "Nuevo título"}},
                                              Json{{"hash", "h2"}, {"action", "drop"}}});
  auto read = rebase_operation_from_json(with_plan);
  ASSERT_TRUE(read) << read.error();
  ASSERT_TRUE(read.value().interactive_todo);
  ASSERT_EQ(read.value().interactive_todo->size(), 2u);
  EXPECT_EQ((*read.value().interactive_todo)[0].action, RebaseTodoAction::Reword);
  EXPECT_EQ((*read.value().interactive_todo)[1].message, "");
  EXPECT_EQ(to_json((*read.value().interactive_todo)[1]).dump(), R"({"hash":"h2","action":"drop","message":""})");
  EXPECT_EQ(read.value().applied_commits, 1u);

  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    std::string fault;
  };
  const std::vector<Case> cases = {
      {"message null", [](Json& j) { j["interactiveTodo"][0]["message"] = nullptr; },
       "paso 1 de «interactiveTodo»: la clave «message» tiene un valor del tipo equivocado"},
      {"action in capitals", [](Json& j) { j["interactiveTodo"][1]["action"] = "PICK"; },
       "paso 2 de «interactiveTodo»: la clave «action» no es una acción conocida"},
      {"unknown action", [](Json& j) { j["interactiveTodo"][1]["action"] = "exec"; },
       "paso 2 de «interactiveTodo»: la clave «action» no es una acción conocida"},
      {"step without hash", [](Json& j) { j["interactiveTodo"][0].erase("hash"); },
       "paso 1 de «interactiveTodo»: falta la clave «hash»"},
      {"plan not a list", [](Json& j) { j["interactiveTodo"] = "pick h1"; },
       "la clave «interactiveTodo» tiene un valor del tipo equivocado"},
      {"published null", [](Json& j) { j["publishedCommits"] = nullptr; },
       "la clave «publishedCommits» tiene un valor del tipo equivocado"},
      {"published beyond 32 bits", [](Json& j) { j["publishedCommits"] = 4294967296ULL; },
       "la clave «publishedCommits» tiene un valor del tipo equivocado"},
      {"interactive null", [](Json& j) { j["interactive"] = nullptr; },
       "la clave «interactive» tiene un valor del tipo equivocado"},
      {"started as fraction", [](Json& j) { j["startedAt"] = 7.5; },
       "la clave «startedAt» tiene un valor del tipo equivocado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json j = with_plan;
    c.change(j);
    auto faulty = rebase_operation_from_json(j);
    ASSERT_FALSE(faulty);
    EXPECT_EQ(faulty.error(), c.fault);
  }
  auto plan_item = rebase_todo_item_from_json(Json{{"hash", "h"}, {"action", "fixup"}});
  ASSERT_TRUE(plan_item);
  EXPECT_EQ(plan_item.value().action, RebaseTodoAction::Fixup);
}

TEST(RebaseRecord, AnswersCarryTheRecordOrNull) {
  EXPECT_EQ(to_json(RebaseOperationResult{"ready-to-continue", "out", std::nullopt}).dump(),
            R"({"status":"ready-to-continue","output":"out","operation":null})");
  RebaseOperationResult with{"conflicted", "x", sample("rebase-1", "/r")};
  EXPECT_EQ(to_json(with)["operation"]["operationId"], "rebase-1");
  // Files an abort moved aside are named apart from the output's words, and only then.
  RebaseOperationResult moved{
      "aborted", "", std::nullopt,
      SetAsideFiles{"/r/.git/tarnwick-apartados/rebase-1", {"f2.txt", "d/f4.txt"}, "Se movieron."}};
  EXPECT_EQ(to_json(moved).dump(),
            R"({"status":"aborted","output":"","operation":null,)"
            R"("setAside":{"folder":"/r/.git/tarnwick-apartados/rebase-1","files":["f2.txt","d/f4.txt"],)"
            R"("notice":"Se movieron."}})");
}

class RebaseStore : public ::testing::Test {
 protected:
  TempDir dir;
  std::string data = dir / "app";
};

TEST_F(RebaseStore, StoresFindsAndRemovesRebases) {
  auto none = find_rebase_operation(data, "/r", std::nullopt);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none.value());
  ASSERT_TRUE(store_rebase_operation(data, sample("rebase-a", "/R")));
  ASSERT_TRUE(store_rebase_operation(data, sample("rebase-b", "/r")));
  ASSERT_TRUE(store_rebase_operation(data, sample("rebase-a", "/R")));
  auto last = find_rebase_operation(data, "/r", std::nullopt);
  ASSERT_TRUE(last && last.value());
  EXPECT_EQ(last.value()->operation_id, "rebase-a");
  auto loaded = load_rebase_operations(data);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded.value().size(), 2u);
  ASSERT_TRUE(remove_rebase_operation(data, "rebase-a"));
  ASSERT_TRUE(remove_rebase_operation(data, "rebase-a"));
  auto left = load_rebase_operations(data);
  ASSERT_TRUE(left);
  ASSERT_EQ(left.value().size(), 1u);
  EXPECT_EQ(left.value()[0], sample("rebase-b", "/r"));

  write_file(data + "/rebase-operations.json", "{}");
  auto damaged = store_rebase_operation(data, sample("rebase-c", "/r"));
  ASSERT_FALSE(damaged);
  EXPECT_EQ(damaged.error(), "El estado de rebases pendientes está dañado: el contenido no es una lista");
  EXPECT_EQ(read_file(data + "/rebase-operations.json"), "{}");
}

TEST_F(RebaseStore, PushStatesAreKeyedByRepositoryAndBranch) {
  RebasePushState state{"id1", "/r", "feature", "origin/feature", "old", "new", 2, 99};
  ASSERT_TRUE(record_rebase_push_state(data, state));
  RebasePushState other_branch = state;
  other_branch.branch = "other";
  ASSERT_TRUE(record_rebase_push_state(data, other_branch));
  RebasePushState later = state;
  later.local_head_after = "newer";
  ASSERT_TRUE(record_rebase_push_state(data, later));
  auto all = load_rebase_push_states(data);
  ASSERT_TRUE(all);
  ASSERT_EQ(all.value().size(), 2u);
  EXPECT_EQ(all.value()[1], later);
  auto found = find_rebase_push_state(data, "id1", "feature");
  ASSERT_TRUE(found && found.value());
  EXPECT_EQ(found.value()->local_head_after, "newer");
  auto missing = find_rebase_push_state(data, "id2", "feature");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing.value());
  ASSERT_TRUE(remove_rebase_push_state(data, "id1", "feature"));
  ASSERT_TRUE(remove_rebase_push_state(data, "id1", "feature"));
  auto left = load_rebase_push_states(data);
  ASSERT_TRUE(left);
  ASSERT_EQ(left.value().size(), 1u);
  EXPECT_EQ(left.value()[0].branch, "other");

  Json incomplete = to_json(state);
  incomplete.erase("recordedAt");
  write_file(data + "/rebase-push-states.json", Json::array({incomplete}).dump());
  auto damaged = record_rebase_push_state(data, state);
  ASSERT_FALSE(damaged);
  EXPECT_EQ(damaged.error(), "El estado de Push del rebase está dañado: elemento 1: falta la clave «recordedAt»");
}

TEST_F(RebaseStore, WorktreeMustSitUnderTheRecordsOwnRepository) {
  RebaseOperation op = sample("rebase-7", "/r");
  op.temporary_worktree_path = rebase_worktree_folder(data, op.repository_id, op.operation_id);
  auto owned = owned_rebase_worktree(data, op);
  ASSERT_TRUE(owned) << owned.error();
  EXPECT_EQ(owned.value(), data + "/rebase-worktrees/" + op.repository_id + "/rebase-7");

  RebaseOperation foreign = op;
  foreign.temporary_worktree_path = rebase_worktree_folder(data, repository_id("/other"), op.operation_id);
  auto refused = owned_rebase_worktree(data, foreign);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Tarnwick se negó a limpiar una ruta que no reconoce como propia.");
  RebaseOperation merge_folder = op;
  merge_folder.temporary_worktree_path = data + "/merge-worktrees/" + op.repository_id + "/rebase-7";
  EXPECT_FALSE(owned_rebase_worktree(data, merge_folder));
  RebaseOperation in_place = op;
  in_place.temporary_worktree_path.reset();
  auto none = owned_rebase_worktree(data, in_place);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "La operación no tiene un worktree temporal.");
}

TEST_F(RebaseStore, EditorFoldersAcceptOnlyPlainIdentifiers) {
  for (const std::string bad : {"", "rebase.1", "a\\b", "a/b", "a b", "rebasé", "..", "-"}) {
    SCOPED_TRACE(bad);
    auto refused = rebase_editor_dir(data, bad);
    if (bad == "-") {
      EXPECT_TRUE(refused);
      continue;
    }
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "El identificador del rebase interactivo no es válido.");
  }
  auto good = rebase_editor_dir(data, "rebase-1-2-3");
  ASSERT_TRUE(good);
  EXPECT_EQ(good.value(), data + "/rebase-editors/rebase-1-2-3");
  EXPECT_FALSE(fs::exists(good.value()));
}

TEST_F(RebaseStore, RemovingAnEditorFolderTakesTheEmptyParentAlong) {
  RebaseOperation first = sample("rebase-1", "/r");
  first.interactive = true;
  RebaseOperation second = sample("rebase-2", "/r");
  second.interactive = true;
  const std::string editors = data + "/rebase-editors";
  write_file(editors + "/rebase-1/sequence.todo", "pick a\n");
  write_file(editors + "/rebase-2/sequence.todo", "pick b\n");
  fs::create_directories(dir / "outside");
  write_file(dir / "outside/keep.txt", "keep");
  fs::create_directory_symlink(dir / "outside", editors + "/rebase-1/link");

  RebaseOperation plain = first;
  plain.interactive = false;
  ASSERT_TRUE(remove_rebase_editor(data, plain));
  EXPECT_TRUE(fs::exists(editors + "/rebase-1/sequence.todo"));

  ASSERT_TRUE(remove_rebase_editor(data, first));
  EXPECT_FALSE(fs::exists(editors + "/rebase-1"));
  EXPECT_EQ(read_file(dir / "outside/keep.txt"), "keep");
  EXPECT_TRUE(fs::exists(editors));
  ASSERT_TRUE(remove_rebase_editor(data, first));  // already gone
  ASSERT_TRUE(remove_rebase_editor(data, second));
  EXPECT_FALSE(fs::exists(editors));
}

TEST(RebaseLog, WritesOneLineWithTheRecordsFields) {
  RebaseOperation op = sample("rebase-9", "/r");
  op.status = "rebasing";
  EXPECT_EQ(rebase_event_line(op, "start", "rewriting the active workspace branch"),
            "[mosslantern][rebase] operation=rebase-9 branch=feature base=main status=rebasing event=start "
            "detail=rewriting the active workspace branch");
  ::testing::internal::CaptureStderr();
  log_rebase_event(op, "conflicted", "Git retained an active rebase");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[mosslantern][rebase] operation=rebase-9 branch=feature base=main status=rebasing event=conflicted "
            "detail=Git retained an active rebase\n");
}

}  // namespace
}  // namespace tw::git::rebases
