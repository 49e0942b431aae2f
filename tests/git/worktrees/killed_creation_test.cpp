// A worktree creation killed while Git checks the new worktree out: Git's lock "initializing"
// stays on the half-made worktree, and a new process removes it all the same, while a lock
// someone set stays respected.
#include <gtest/gtest.h>

#include "../held_git.h"
#include "../working_tree/working_tree_support.h"

namespace tw::git {
namespace {

using namespace gittest;

struct Creation {
  const char* name;
  const char* command;
  bool detached;
};

class KilledCreationTest : public wttest::WorkingTreeTest, public ::testing::WithParamInterface<Creation> {
 protected:
  void SetUp() override {
    WorkingTreeTest::SetUp();
    init_with_identity(repo);
    first = commit_files(repo, {{".gitattributes", "*.held filter=hold\n"}, {"a.held", "uno\n"}}, "primero");
    git_out(repo, {"config", "filter.hold.smudge", filter.program()});
  }

  std::string listing() { return git_out(repo, {"worktree", "list", "--porcelain"}); }
  bool listed(const std::string& folder) { return listing().find("worktree " + folder + "\n") != std::string::npos; }

  HeldFilter filter{dir / "marks"};
  std::string first;
};

TEST_P(KilledCreationTest, ANewProcessRemovesTheHalfMadeWorktreeAndKeepsOtherLocks) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  const Creation& c = GetParam();
  const std::string folder = dir / "nuevo";
  Json args = {{"repoPath", repo}, {"path", folder}};
  if (c.detached)
    args["commitHash"] = first;
  else
    args.update({{"branch", "nueva"}, {"startPoint", nullptr}, {"createBranch", true}});
  filter.arm();
  const pid_t killed = start_invoke_group(c.command, args.dump());
  ASSERT_GT(killed, 0);
  ASSERT_TRUE(filter.kill_when_held(killed));
  ASSERT_TRUE(listed(folder));
  ASSERT_NE(listing().find("worktree " + folder + "\nHEAD "), std::string::npos);
  EXPECT_NE(listing().find("locked initializing\n"), std::string::npos) << listing();

  // Finished worktrees locked by someone, whatever the reason says, are refused as before.
  const std::string kept = dir / "bloqueado";
  git_out(repo, {"worktree", "add", "-q", "--detach", kept, first});
  git_out(repo, {"worktree", "lock", "--reason", "initializing", kept});
  const Json kept_args = {{"repoPath", repo}, {"path", kept}};
  EXPECT_EQ(invoke("remove_worktree", kept_args.dump()),
            R"({"error":"Desbloquea el worktree antes de eliminarlo.","kind":"validation"})");
  EXPECT_EQ(invoke("inspect_worktree_removal", kept_args.dump()),
            R"({"error":"Desbloquea el worktree antes de eliminarlo.","kind":"validation"})");
  EXPECT_TRUE(fs::exists(kept + "/a.held"));

  const Json target = {{"repoPath", repo}, {"path", folder}};
  const Json check = Json::parse(invoke("inspect_worktree_removal", target.dump()));
  ASSERT_TRUE(check.contains("ok")) << check.dump();
  EXPECT_EQ(check["ok"]["lostCommits"], 0);
  const Json removed = Json::parse(invoke("remove_worktree", target.dump()));
  ASSERT_TRUE(removed.contains("ok")) << removed.dump();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(listed(folder));
  EXPECT_TRUE(listed(kept));

  // The place takes a new worktree.
  const Json again = Json::parse(
      invoke("create_detached_worktree", Json{{"repoPath", repo}, {"path", folder}, {"commitHash", first}}.dump()));
  ASSERT_TRUE(again.contains("ok")) << again.dump();
  EXPECT_EQ(read_file(folder + "/a.held"), "uno\n");
}

INSTANTIATE_TEST_SUITE_P(Creations, KilledCreationTest,
                         ::testing::Values(Creation{"NewBranch", "create_worktree", false},
                                           Creation{"Detached", "create_detached_worktree", true}),
                         [](const ::testing::TestParamInfo<Creation>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw::git
