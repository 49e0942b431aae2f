// The merge previews on real repositories: the outcomes of the branch pair under each
// strategy, the refusals, isolation and the worktree reason, and the counting of Git's answer.
#include "git/merge_operations/merge_analysis.h"

#include <gtest/gtest.h>

#include "merge_test_support.h"

namespace tw::mergetest {
namespace {

using git::merges::parse_branch_distance;

TEST(BranchDistance, ReadsTheFirstTwoNumbers) {
  struct Case {
    const char* output;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> counts;
    const char* error;
  };
  const Case cases[] = {
      {"3\t0\n", std::pair<std::uint32_t, std::uint32_t>{3, 0}, ""},
      {" 0 2 extra", std::pair<std::uint32_t, std::uint32_t>{0, 2}, ""},
      {"", std::nullopt, "Git no devolvió la relación entre las ramas."},
      {"  \n", std::nullopt, "Git no devolvió la relación entre las ramas."},
      {"4\n", std::nullopt, "Git no devolvió los commits que se integrarían."},
      {"x 1", std::nullopt, "Git devolvió un conteo de commits no válido."},
      {"1 -2", std::nullopt, "Git devolvió un conteo de commits no válido."},
      {"1 4294967296", std::nullopt, "Git devolvió un conteo de commits no válido."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    auto read = parse_branch_distance(c.output);
    if (c.counts) {
      ASSERT_TRUE(read) << read.error();
      EXPECT_EQ(read.value().target_only, c.counts->first);
      EXPECT_EQ(read.value().to_integrate, c.counts->second);
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), c.error);
    }
  }
}

class MergePreviewTest : public MergeTest {
 protected:
  Json preview(const std::string& source, const std::string& target, const Json& strategy) {
    Json a = args(source, target);
    if (!strategy.is_discarded()) a["strategy"] = strategy;
    auto answer = app.call("preview_merge", a);
    EXPECT_TRUE(answer) << answer.error();
    return answer ? answer.value() : Json();
  }
};

// The outcome fields under each strategy, for a fast-forward, diverged branches and a source
// already contained in the target, with the target checked out in the workspace.
TEST_F(MergePreviewTest, OutcomesOfEachStrategy) {
  commit_on("ahead", {{"b.txt", "b\n"}}, "ahead 1");
  commit_on("ahead", {{"c.txt", "c\n"}}, "ahead 2");
  commit_on("diverged", {{"d.txt", "d\n"}}, "diverged");
  git_out(repo, {"branch", "behind"});
  commit_files(repo, {{"m.txt", "m\n"}}, "main 1");
  commit_files(repo, {{"n.txt", "n\n"}}, "main 2");
  commit_files(repo, {{"o.txt", "o\n"}}, "main 3");

  struct Case {
    const char* source;
    Json strategy;  // discarded: left out
    std::uint32_t to_integrate, target_only;
    const char* status;
    bool merge_commit;
    bool can_merge;
  };
  const Json absent = Json(Json::value_t::discarded);
  const Case cases[] = {
      {"ahead", absent, 2, 3, "merge", true, true},
      {"ahead", nullptr, 2, 3, "merge", true, true},
      {"ahead", "no-ff", 2, 3, "merge", true, true},
      {"ahead", "ff-only", 2, 3, "merge", false, false},
      {"behind", "automatic", 0, 3, "up-to-date", false, true},
      {"behind", "no-ff", 0, 3, "up-to-date", false, true},
      {"diverged", "automatic", 1, 3, "merge", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " " + (c.strategy.is_discarded() ? "absent" : c.strategy.dump()));
    Json p = preview(c.source, "main", c.strategy);
    EXPECT_EQ(p["commitsToIntegrate"], c.to_integrate);
    EXPECT_EQ(p["targetOnlyCommits"], c.target_only);
    EXPECT_EQ(p["status"], c.status);
    EXPECT_EQ(p["willCreateMergeCommit"], c.merge_commit);
    EXPECT_EQ(p["canMerge"], c.can_merge);
    EXPECT_EQ(p["requiresIsolatedWorktree"], false);
    EXPECT_TRUE(p["targetWorktreePath"].is_null());
    if (c.can_merge) {
      EXPECT_TRUE(p["unavailableReason"].is_null());
    }
  }
  Json refused = preview("ahead", "main", "ff-only");
  EXPECT_EQ(refused["unavailableReason"],
            "No se puede avanzar «main» hasta «ahead» porque ambas ramas tienen commits propios.");
}

TEST_F(MergePreviewTest, FastForwardUnderEachStrategyAndTheAnswersForm) {
  commit_on("topic", {{"b.txt", "b\n"}}, "topic");
  for (const auto& [strategy, merge_commit] :
       std::vector<std::pair<std::string, bool>>{{"automatic", false}, {"no-ff", true}, {"ff-only", false}}) {
    SCOPED_TRACE(strategy);
    Json p = preview("topic", "main", strategy);
    EXPECT_EQ(p["status"], "fast-forward");
    EXPECT_EQ(p["willCreateMergeCommit"], merge_commit);
    EXPECT_EQ(p["canMerge"], true);
  }
  Json p = preview("topic", "main", "automatic");
  EXPECT_EQ(p.dump(), R"({"sourceBranch":"topic","targetBranch":"main","workspaceBranch":"main",)"
                      R"("commitsToIntegrate":1,"targetOnlyCommits":0,"status":"fast-forward",)"
                      R"("willCreateMergeCommit":false,"workspaceDirty":false,"requiresIsolatedWorktree":false,)"
                      R"("targetWorktreePath":null,"canMerge":true,"unavailableReason":null})");
  auto ff = app.call("preview_fast_forward_branch", args("topic", "main"));
  ASSERT_TRUE(ff) << ff.error();
  EXPECT_EQ(ff.value(), p);
}

TEST_F(MergePreviewTest, DivergedBranchesCannotFastForward) {
  commit_on("topic", {{"b.txt", "b\n"}}, "topic");
  commit_files(repo, {{"m.txt", "m\n"}}, "main");
  auto ff = app.call("preview_fast_forward_branch", args("topic", "main"));
  ASSERT_TRUE(ff) << ff.error();
  EXPECT_EQ(ff.value()["canMerge"], false);
  EXPECT_EQ(ff.value()["willCreateMergeCommit"], false);
  EXPECT_EQ(ff.value()["unavailableReason"],
            "No se puede avanzar «main» hasta «topic» porque ambas ramas tienen commits propios.");
}

TEST_F(MergePreviewTest, UnrelatedHistoriesCountAsAMerge) {
  git_out(repo, {"checkout", "-q", "--orphan", "island"});
  git_out(repo, {"rm", "-q", "-rf", "."});
  commit_files(repo, {{"i.txt", "i\n"}}, "island");
  git_out(repo, {"checkout", "-q", "main"});
  Json p = preview("island", "main", "automatic");
  EXPECT_EQ(p["status"], "merge");
  EXPECT_EQ(p["commitsToIntegrate"], 1);
  EXPECT_EQ(p["targetOnlyCommits"], 1);
  EXPECT_EQ(p["willCreateMergeCommit"], true);
}

TEST_F(MergePreviewTest, AnotherTargetIsIsolatedAndAWorktreeHoldingItForbidsTheMerge) {
  commit_on("topic", {{"b.txt", "b\n"}}, "topic");
  git_out(repo, {"branch", "release"});
  commit_files(repo, {{"m.txt", "m\n"}}, "main");

  Json free = preview("main", "release", "automatic");
  EXPECT_EQ(free["workspaceBranch"], "main");
  EXPECT_EQ(free["requiresIsolatedWorktree"], true);
  EXPECT_TRUE(free["targetWorktreePath"].is_null());
  EXPECT_EQ(free["status"], "fast-forward");
  EXPECT_EQ(free["canMerge"], true);

  const std::string other = dir / "other worktree";
  git_out(repo, {"worktree", "add", "-q", other, "topic"});
  for (const char* strategy : {"automatic", "ff-only"}) {
    SCOPED_TRACE(strategy);
    Json held = preview("main", "topic", strategy);  // diverged: the worktree reason wins over ff-only's
    EXPECT_EQ(held["requiresIsolatedWorktree"], true);
    EXPECT_EQ(held["targetWorktreePath"], other);
    EXPECT_EQ(held["canMerge"], false);
    EXPECT_EQ(held["unavailableReason"], "topic ya está abierta en otro worktree (" + other +
                                             "). Tarnwick no modificará ese workspace automáticamente.");
  }
  // Opened from the other worktree, its own branch is merged in place there.
  Json there = Json{{"repoPath", other}, {"sourceBranch", "main"}, {"targetBranch", "topic"}};
  auto in_place = app.call("preview_merge", there);
  ASSERT_TRUE(in_place) << in_place.error();
  EXPECT_EQ(in_place.value()["requiresIsolatedWorktree"], false);
  EXPECT_TRUE(in_place.value()["targetWorktreePath"].is_null());
  EXPECT_EQ(in_place.value()["canMerge"], true);
}

TEST_F(MergePreviewTest, UncommittedChangesOnlyMarkTheWorkspaceDirty) {
  commit_on("topic", {{"b.txt", "b\n"}}, "topic");
  Json clean = preview("topic", "main", "automatic");
  write_file(repo + "/new.txt", "untracked\n");
  Json dirty = preview("topic", "main", "automatic");
  EXPECT_EQ(clean["workspaceDirty"], false);
  EXPECT_EQ(dirty["workspaceDirty"], true);
  dirty["workspaceDirty"] = false;
  EXPECT_EQ(dirty, clean);
}

TEST_F(MergePreviewTest, Refusals) {
  commit_on("topic", {{"a.txt", "one\nTWO\nthree\n"}}, "topic");
  git_out(repo, {"tag", "v1"});
  struct Case {
    const char* name;
    std::string source, target;
    Json strategy;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"empty strategy", "topic", "main", "", "La estrategia de merge seleccionada no es válida."},
      {"capitalised strategy", "topic", "main", "Automatic", "La estrategia de merge seleccionada no es válida."},
      {"short strategy", "topic", "main", "ff", "La estrategia de merge seleccionada no es válida."},
      {"same branch, missing", "ghost", "ghost", "automatic", "La rama origen debe ser distinta de la rama destino."},
      {"same branch", "main", "main", "automatic", "La rama origen debe ser distinta de la rama destino."},
      {"missing source", "ghost", "main", "automatic", "La rama local «ghost» no existe."},
      {"missing target", "topic", "ghost", "automatic", "La rama local «ghost» no existe."},
      {"a tag is no branch", "v1", "main", "automatic", "La rama local «v1» no existe."},
      {"remote-tracking form", "origin/topic", "main", "automatic", "La rama local «origin/topic» no existe."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json a = args(c.source, c.target);
    a["strategy"] = c.strategy;
    auto answer = app.call("preview_merge", a);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), c.error);
  }
  // Option-shaped names never reach Git as options.
  auto option = app.call("preview_merge", args("--upload-pack=x", "main"));
  ASSERT_FALSE(option);

  git_out(repo, {"checkout", "-q", "--detach"});
  auto detached = app.call("preview_merge", args("topic", "main"));
  ASSERT_FALSE(detached);
  EXPECT_EQ(detached.error(), "Necesitas estar en una rama activa para fusionar.");
  git_out(repo, {"checkout", "-q", "main"});

  commit_files(repo, {{"a.txt", "one\nzwei\nthree\n"}}, "main");
  EXPECT_NE(git_status(repo, {"cherry-pick", "topic"}), 0);
  auto picking = app.call("preview_merge", args("topic", "main"));
  ASSERT_FALSE(picking);
  EXPECT_EQ(picking.error(), "Ya hay un cherry-pick pendiente. Resuélvelo o abórtalo antes de analizar otro merge.");
  // The screen names the operation in progress from the failure, not from its sentence.
  EXPECT_EQ(picking.error_kind(), ErrKind::OperationInProgress);
  EXPECT_EQ(picking.err().pending_operation, "cherry-pick");
  git_out(repo, {"cherry-pick", "--abort"});
  EXPECT_NE(git_status(repo, {"merge", "topic"}), 0);
  auto merging = app.call("preview_fast_forward_branch", args("topic", "main"));
  ASSERT_FALSE(merging);
  EXPECT_EQ(merging.error(), "Ya hay un merge pendiente. Resuélvelo o abórtalo antes de analizar otro merge.");
  EXPECT_EQ(merging.error_kind(), ErrKind::OperationInProgress);
  EXPECT_EQ(merging.err().pending_operation, "merge");
}

}  // namespace
}  // namespace tw::mergetest
