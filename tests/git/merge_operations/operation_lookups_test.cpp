// The lookups the branch commands make in the operation files (a pending merge naming a
// branch, the last rebase of a repository) and the reading rules they share with every other
// use of the stores: a file that is damaged in any part, or unreadable, is reported whole.
#include <gtest/gtest.h>

#include "../git_test_support.h"
#include "core/json.h"
#include "git/merge_operations/merge_store.h"
#include "git/operation_files.h"
#include "git/rebase_operations/rebase_store.h"

namespace tw::git {
namespace {

using namespace gittest;
using merges::pending_merge_uses_branch;

// The last stored rebase of the repository, as the rename check asks for it.
Result<std::optional<rebases::RebaseOperation>> find_stored_rebase(const std::string& data_dir,
                                                                   const std::string& repo_path) {
  return rebases::find_rebase_operation(data_dir, repo_path, std::nullopt);
}

Json merge_record(const std::string& repo_path, const std::string& source, const std::string& target,
                  const std::string& status, const std::string& id = "merge-1-2-0") {
  return Json{{"operationId", id},
              {"repositoryId", repository_id(repo_path)},
              {"repositoryPath", repo_path},
              {"sourceBranch", source},
              {"targetBranch", target},
              {"originalWorkspaceBranch", "main"},
              {"temporaryWorktreePath", nullptr},
              {"startedAt", 1700000000000ULL},
              {"status", status},
              {"targetHeadBefore", "abc"},
              {"isolated", true},
              {"failureDetail", nullptr}};
}

Json rebase_record(const std::string& repo_path, const std::string& branch, const std::string& id) {
  return Json{{"operationId", id},
              {"repositoryId", repository_id(repo_path)},
              {"repositoryPath", repo_path},
              {"branchToRewrite", branch},
              {"baseBranch", "main"},
              {"originalWorkspaceBranch", "main"},
              {"startedAt", 1},
              {"status", "conflicted"},
              {"sourceHeadBefore", "a"},
              {"baseHeadBefore", "b"},
              {"isolated", false},
              {"interactiveTodo", Json::array({Json{{"hash", "abc"}, {"action", "reword"}}})}};
}

TEST(PendingMergeUsesBranch, MatchesUnfinishedMergesOfTheSameRepository) {
  TempDir data;
  EXPECT_FALSE(pending_merge_uses_branch(data.path(), "/r", {"main"}).value());  // no file
  EXPECT_FALSE(find_stored_rebase(data.path(), "/r").value());
  write_file(data / "merge-operations.json",
             Json::array({merge_record("/Work/Repo", "feature", "main", "failed", "merge-1"),
                          merge_record("/Work/Repo", "done", "main2", "completed", "merge-2"),
                          merge_record("/Work/Repo", "gone", "main3", "aborted", "merge-3"),
                          merge_record("/Work/Repo", "odd", "main4", "some-new-word", "merge-4"),
                          merge_record("/Other", "elsewhere", "x", "conflicted", "merge-5")})
                 .dump(2));
  struct Case {
    std::string path;
    std::vector<std::string> names;
    bool expected;
  };
  const Case cases[] = {
      {"/Work/Repo", {"feature"}, true},    {"/work/repo", {"main"}, true},   {"/Work/Repo", {"x", "main"}, true},
      {"/Work/Repo", {"done"}, false},      {"/Work/Repo", {"main3"}, false}, {"/Work/Repo", {"odd"}, true},
      {"/Work/Repo", {"elsewhere"}, false}, {"/Work/Repo", {}, false},        {"/Work/Repo", {"Feature"}, false},
      {"/Work/Repo/", {"feature"}, false},  {"/Other", {"x"}, true},
  };
  for (const auto& c : cases) {
    auto uses = pending_merge_uses_branch(data.path(), c.path, c.names);
    ASSERT_TRUE(uses) << uses.error();
    EXPECT_EQ(uses.value(), c.expected) << c.path << " " << (c.names.empty() ? "" : c.names.back());
  }
}

TEST(FindStoredRebase, LastRecordOfTheRepository) {
  TempDir data;
  write_file(data / "rebase-operations.json",
             "\n  " +
                 Json::array({rebase_record("/r", "first", "rebase-1"), rebase_record("/other", "o", "rebase-2"),
                              rebase_record("/R", "second", "rebase-3")})
                     .dump(2) +
                 "\n ");
  auto found = find_stored_rebase(data.path(), "/r");
  ASSERT_TRUE(found) << found.error();
  ASSERT_TRUE(found.value());
  EXPECT_EQ(found.value()->operation_id, "rebase-3");
  EXPECT_EQ(found.value()->branch_to_rewrite, "second");
  EXPECT_EQ(found.value()->base_branch, "main");
  EXPECT_FALSE(find_stored_rebase(data.path(), "/nobody").value());
}

TEST(OperationFiles, DamagedOrUnreadableFilesAreReportedWhole) {
  const std::string merge_damaged = "El estado de merges pendientes está dañado: ";
  const std::string rebase_damaged = "El estado de rebases pendientes está dañado: ";
  Json missing_status = merge_record("/r", "a", "b", "failed");
  missing_status.erase("status");
  Json fraction = merge_record("/r", "a", "b", "failed");
  fraction["startedAt"] = 1.5;
  Json negative = merge_record("/r", "a", "b", "failed");
  negative["startedAt"] = -1;
  Json null_required = merge_record("/r", "a", "b", "failed");
  null_required["sourceBranch"] = nullptr;
  Json capital_action = rebase_record("/r", "x", "rebase-1");
  capital_action["interactiveTodo"][0]["action"] = "Pick";
  Json null_message = rebase_record("/r", "x", "rebase-1");
  null_message["interactiveTodo"][0]["message"] = nullptr;
  Json null_defaulted = rebase_record("/r", "x", "rebase-1");
  null_defaulted["interactive"] = nullptr;
  Json big_count = rebase_record("/r", "x", "rebase-1");
  big_count["publishedCommits"] = 4294967296ULL;
  std::string good = merge_record("/r", "a", "b", "failed").dump();
  struct Case {
    std::string file, bytes, prefix;
  };
  const Case cases[] = {
      {"merge-operations.json", "", merge_damaged},
      {"merge-operations.json", "{}", merge_damaged},
      {"merge-operations.json", "[1]", merge_damaged},
      {"merge-operations.json", "[] []", merge_damaged},
      {"merge-operations.json", "[" + good + "] x", merge_damaged},
      {"merge-operations.json", Json::array({missing_status}).dump(), merge_damaged},
      {"merge-operations.json", Json::array({fraction}).dump(), merge_damaged},
      {"merge-operations.json", Json::array({negative}).dump(), merge_damaged},
      {"merge-operations.json", Json::array({null_required}).dump(), merge_damaged},
      {"merge-operations.json", "[" + good.substr(0, good.size() - 1) + ",\"status\":\"failed\"}]", merge_damaged},
      {"rebase-operations.json", Json::array({capital_action}).dump(), rebase_damaged},
      {"rebase-operations.json", Json::array({null_message}).dump(), rebase_damaged},
      {"rebase-operations.json", Json::array({null_defaulted}).dump(), rebase_damaged},
      {"rebase-operations.json", Json::array({big_count}).dump(), rebase_damaged},
  };
  for (const auto& c : cases) {
    TempDir data;
    write_file(data / c.file, c.bytes);
    auto merge = pending_merge_uses_branch(data.path(), "/r", {"a"});
    auto rebase = find_stored_rebase(data.path(), "/r");
    const std::string& error =
        c.file == "merge-operations.json" ? (merge ? "" : merge.error()) : (rebase ? "" : rebase.error());
    EXPECT_EQ(error.rfind(c.prefix, 0), 0u) << c.bytes << " -> " << error;
    EXPECT_GT(error.size(), c.prefix.size()) << c.bytes;
  }

  // Extra keys and the defaulted keys left out read normally.
  TempDir data;
  Json extra = merge_record("/r", "a", "b", "failed");
  extra["somethingNew"] = Json::array({1, 2});
  write_file(data / "merge-operations.json", Json::array({extra}).dump());
  EXPECT_TRUE(pending_merge_uses_branch(data.path(), "/r", {"a"}).value());

  // A file that exists but cannot be read.
  fs::create_directories(data / "rebase-operations.json");
  auto unreadable = find_stored_rebase(data.path(), "/r");
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().rfind("No se pudo leer el estado de rebases pendientes: ", 0), 0u) << unreadable.error();
}

}  // namespace
}  // namespace tw::git
