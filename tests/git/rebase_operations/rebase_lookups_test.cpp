// The lookup the branch commands make in the rebase operation file (the last rebase of a
// repository) and the reading rules it shares with every other use of the store: a file that
// is damaged in any part, or unreadable, is reported whole.
#include <gtest/gtest.h>

#include "../git_test_support.h"
#include "core/json.h"
#include "git/operation_files.h"
#include "git/rebase_operations/rebase_store.h"

namespace tw::git {
namespace {

using namespace gittest;

// The last stored rebase of the repository, as the rename check asks for it.
Result<std::optional<rebases::RebaseOperation>> find_stored_rebase(const std::string& data_dir,
                                                                   const std::string& repo_path) {
  return rebases::find_rebase_operation(data_dir, repo_path, std::nullopt);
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

TEST(FindStoredRebase, NoneWithoutAFile) {
  TempDir data;
  auto none = find_stored_rebase(data.path(), "/r");
  ASSERT_TRUE(none) << none.error();
  EXPECT_FALSE(none.value());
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

TEST(RebaseOperationFile, DamagedOrUnreadableFilesAreReportedWhole) {
  const std::string rebase_damaged = "El estado de rebases pendientes está dañado: ";
  Json capital_action = rebase_record("/r", "x", "rebase-1");
  capital_action["interactiveTodo"][0]["action"] = "Pick";
  Json null_message = rebase_record("/r", "x", "rebase-1");
  null_message["interactiveTodo"][0]["message"] = nullptr;
  Json null_defaulted = rebase_record("/r", "x", "rebase-1");
  null_defaulted["interactive"] = nullptr;
  Json big_count = rebase_record("/r", "x", "rebase-1");
  big_count["publishedCommits"] = 4294967296ULL;
  for (const Json& faulty : {capital_action, null_message, null_defaulted, big_count}) {
    TempDir data;
    write_file(data / "rebase-operations.json", Json::array({faulty}).dump());
    auto rebase = find_stored_rebase(data.path(), "/r");
    ASSERT_FALSE(rebase) << faulty.dump();
    EXPECT_EQ(rebase.error().rfind(rebase_damaged, 0), 0u) << faulty.dump() << " -> " << rebase.error();
    EXPECT_GT(rebase.error().size(), rebase_damaged.size()) << faulty.dump();
  }

  // A file that exists but cannot be read.
  TempDir data;
  fs::create_directories(data / "rebase-operations.json");
  auto unreadable = find_stored_rebase(data.path(), "/r");
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().rfind("No se pudo leer el estado de rebases pendientes: ", 0), 0u) << unreadable.error();
}

}  // namespace
}  // namespace tw::git
