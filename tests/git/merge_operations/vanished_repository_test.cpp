// A pending isolated merge or rebase whose repository folder was deleted: the cleanup drops the
// record and the temporary worktree's folder in the data folder, which Git can no longer remove.
#include <gtest/gtest.h>

#include "../rebase_operations/pending_rebase_support.h"

namespace tw::rebasetest {
namespace {

struct Kind {
  const char* name;
  const char* pending;
  const char* cleanup;
};

class VanishedRepositoryTest : public RecordedRebaseTest, public ::testing::WithParamInterface<Kind> {
 protected:
  // The temporary worktree of a stopped operation of the kind, as the application left it.
  std::string stopped_operation(const Kind& kind, std::string& id) {
    if (std::string(kind.name) == "merge") {
      commit_on("topic", {{"a.txt", "one\nTOPIC\nthree\n"}}, "topic");
      commit_on("release", {{"a.txt", "one\nRELEASE\nthree\n"}}, "release");
      auto answer = app.call("merge_branches", args("topic", "release"));
      EXPECT_TRUE(answer) << answer.error();
      if (!answer) return {};
      EXPECT_EQ(answer.value()["status"], "conflicted");
      id = answer.value()["operation"]["operationId"];
      return answer.value()["operation"]["temporaryWorktreePath"];
    }
    published_feature(false);
    RebaseOperation op = record("rebase-1-3-1", true);
    const std::string folder = *op.temporary_worktree_path;
    fs::create_directories(fs::path(folder).parent_path());
    git_out(repo, {"worktree", "add", "-q", "--detach", folder, "feature"});
    rebase_stops_in(folder);
    store(op);
    id = op.operation_id;
    return folder;
  }
};

TEST_P(VanishedRepositoryTest, CleanupRemovesTheTemporaryWorktreeFolder) {
  const Kind& kind = GetParam();
  std::string id;
  const std::string folder = stopped_operation(kind, id);
  ASSERT_FALSE(folder.empty());
  write_file(folder + "/suelto.txt", "sin guardar\n");
  ASSERT_TRUE(fs::is_directory(folder));
  fs::remove_all(repo);

  auto found = app.call(kind.pending, Json{{"repoPath", repo}});
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found.value()["failureDetail"], "El repositorio original ya no existe.");
  auto cleaned = app.call(kind.cleanup, Json{{"repoPath", repo}, {"operationId", id}});
  ASSERT_TRUE(cleaned) << cleaned.error();

  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::exists(fs::path(folder).parent_path())) << "the repository's folder of temporary worktrees";
  auto found_again = app.call(kind.pending, Json{{"repoPath", repo}});
  ASSERT_TRUE(found_again) << found_again.error();
  EXPECT_TRUE(found_again.value().is_null());
}

INSTANTIATE_TEST_SUITE_P(Kinds, VanishedRepositoryTest,
                         ::testing::Values(Kind{"merge", "get_pending_merge", "cleanup_merge_operation"},
                                           Kind{"rebase", "get_pending_rebase", "cleanup_rebase_operation"}),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw::rebasetest
