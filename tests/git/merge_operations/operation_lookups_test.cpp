// The lookup the branch commands make in the merge operation file (a pending merge naming a
// branch) and the reading rules it shares with every other use of the store: a file that is
// damaged in any part is reported whole.
#include <gtest/gtest.h>

#include "../git_test_support.h"
#include "core/json.h"
#include "git/merge_operations/merge_store.h"
#include "git/operation_files.h"

namespace tw::git {
namespace {

using namespace gittest;
using merges::pending_merge_uses_branch;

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

TEST(PendingMergeUsesBranch, MatchesUnfinishedMergesOfTheSameRepository) {
  TempDir data;
  EXPECT_FALSE(pending_merge_uses_branch(data.path(), "/r", {"main"}).value());  // no file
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

TEST(MergeOperationFile, DamagedFilesAreReportedWhole) {
  const std::string merge_damaged = "El estado de merges pendientes está dañado: ";
  Json missing_status = merge_record("/r", "a", "b", "failed");
  missing_status.erase("status");
  Json fraction = merge_record("/r", "a", "b", "failed");
  fraction["startedAt"] = 1.5;
  Json negative = merge_record("/r", "a", "b", "failed");
  negative["startedAt"] = -1;
  Json null_required = merge_record("/r", "a", "b", "failed");
  null_required["sourceBranch"] = nullptr;
  std::string good = merge_record("/r", "a", "b", "failed").dump();
  const std::string cases[] = {
      "",
      "{}",
      "[1]",
      "[] []",
      "[" + good + "] x",
      Json::array({missing_status}).dump(),
      Json::array({fraction}).dump(),
      Json::array({negative}).dump(),
      Json::array({null_required}).dump(),
      "[" + good.substr(0, good.size() - 1) + ",\"status\":\"failed\"}]",
  };
  for (const auto& bytes : cases) {
    TempDir data;
    write_file(data / "merge-operations.json", bytes);
    auto merge = pending_merge_uses_branch(data.path(), "/r", {"a"});
    ASSERT_FALSE(merge) << bytes;
    EXPECT_EQ(merge.error().rfind(merge_damaged, 0), 0u) << bytes << " -> " << merge.error();
    EXPECT_GT(merge.error().size(), merge_damaged.size()) << bytes;
  }

  // Extra keys read normally.
  TempDir data;
  Json extra = merge_record("/r", "a", "b", "failed");
  extra["somethingNew"] = Json::array({1, 2});
  write_file(data / "merge-operations.json", Json::array({extra}).dump());
  EXPECT_TRUE(pending_merge_uses_branch(data.path(), "/r", {"a"}).value());
}

}  // namespace
}  // namespace tw::git
