// The push state a rebase of a published branch leaves, and the force push with Git's lease
// against the recorded upstream commit, on a local bare repository as remote.
#include <gtest/gtest.h>

#include <stdexcept>

#include "../remotes/remote_test_support.h"
#include "git/rebase_operations/pending_rebase.h"
#include "git/rebase_operations/rebase_coordinator.h"
#include "git/rebase_operations/rebase_push.h"
#include "pending_rebase_support.h"

namespace tw::rebasetest {
namespace {

using git::rebases::push_with_lease;
using git::rebases::record_rebase_push_state;
using git::remotestest::TappedGit;

// Checks which commits a force push may replace, by reading refs in a real bare repository rather
// than trusting answers alone. Tests of the commands begin with rebased_published_feature(), which
// leaves one stored push state, then act through the app's commands. Others call push_with_lease
// or record_rebase_push_state directly to look at the Git arguments or at what gets stored. Both
// sides meet in the commit recorded as the upstream's head before the rebase: the state keeps it,
// and the lease compares the remote with it.
class RebasePushTest : public RecordedRebaseTest {
 protected:
  // "feature" rebased onto main in the workspace and found finished: the push state is
  // stored and origin/feature still holds the commits from before the rebase.
  void rebased_published_feature() {
    published_feature();
    op = record("rebase-1-1-1");
    store(op);
    rebase_stops_in(repo);
    finish_in(repo);
    // Asking for the pending rebase is the step that finds it finished. A null answer means
    // nothing is left to continue or abort, and exactly one push state must be stored by then.
    auto found = pending();
    ASSERT_TRUE(found) << found.error();
    ASSERT_TRUE(found.value().is_null());
    ASSERT_EQ(push_states().size(), 1u);
  }
  // These two keep the Result, so a test can read the error's detail as well as its text; call()
  // flattens an answer to "ok:..." or "error:...".
  Result<Json> push_state() { return app.call("get_rebase_push_state", Json{{"repoPath", repo}}); }
  Result<Json> force_push() { return app.call("force_push_rebase", Json{{"repoPath", repo}}); }

  // Somebody else's commit on origin/feature, pushed from another clone.
  std::string push_from_elsewhere() {
    const std::string other = dir / "other";
    git_out(dir.path(), {"clone", "-q", "-b", "feature", origin_url(), other});
    // A clone does not inherit the identity set in another repository, so without these two
    // settings the commit would depend on the machine's own configuration.
    git_out(other, {"config", "user.name", "Otra Persona"});
    git_out(other, {"config", "user.email", "otra@example.com"});
    std::string hash = commit_files(other, {{"theirs.txt", "suyo\n"}}, "theirs");
    // The clone starts at the remote's tip of feature, so its commit is a fast-forward and needs
    // no force.
    git_out(other, {"push", "-q", "origin", "feature"});
    return hash;
  }

  // Filled by rebased_published_feature(); tests that do not call it must not read it.
  RebaseOperation op;
};

TEST_F(RebasePushTest, ARebasedPublishedBranchIsPushedWithTheLeaseAndTheStateForgotten) {
  rebased_published_feature();
  // Read before the push, which replaces this tip with the rewritten one.
  const std::string published_before = remote_tip("feature");
  auto offered = push_state();
  ASSERT_TRUE(offered) << offered.error();
  const Json& state = offered.value();
  EXPECT_EQ(state["branch"], "feature");
  EXPECT_EQ(state["upstream"], "origin/feature");
  EXPECT_EQ(state["remoteHeadBefore"], published_before);
  EXPECT_EQ(state["localHeadAfter"], tip("feature"));
  EXPECT_EQ(state["rewrittenCommits"], 2);
  EXPECT_EQ(state["repositoryPath"], repo);
  EXPECT_TRUE(state["recordedAt"].is_number_unsigned());

  auto pushed = force_push();
  ASSERT_TRUE(pushed) << pushed.error();
  EXPECT_TRUE(pushed.value().is_string());
  EXPECT_EQ(remote_tip("feature"), tip("feature"));
  EXPECT_TRUE(push_states().empty());
  // The successful push used the state up: reading it now gives null, while pushing again is an
  // error rather than a push without a recorded commit to compare.
  EXPECT_EQ(call("get_rebase_push_state", Json{{"repoPath", repo}}), "ok:null");
  EXPECT_EQ(call("force_push_rebase", Json{{"repoPath", repo}}),
            "error:No hay una historia reescrita pendiente de publicar con seguridad.");
}

// push.followTags and push.default=matching in the user's settings: the rewritten branch
// goes alone, without the annotated tag on its new tip or main's commit.
TEST_F(RebasePushTest, TheForcePushSendsTheRewrittenBranchAlone) {
  rebased_published_feature();
  // The tag must be annotated: followTags ignores lightweight ones, so with a plain tag the test
  // would pass even if tags were followed.
  git_out(repo, {"tag", "-a", "-m", "reescrita", "v1"});
  const std::string origin_main = remote_tip("main");
  ASSERT_NE(origin_main, tip("main")) << "main has a commit of its own to leave home";
  git::remotestest::HostileSettings settings(dir.path(), "[push]\n\tdefault = matching\n\tfollowTags = true\n");
  auto pushed = force_push();
  ASSERT_TRUE(pushed) << pushed.error();
  // The whole ref list is compared, not just two tips, so an extra refs/tags/v1 or a moved main
  // makes the strings differ.
  EXPECT_EQ(git::remotestest::refs_of(dir / "origin.git"),
            "refs/heads/feature " + tip("feature") + "\nrefs/heads/main " + origin_main + "\n");
}

TEST_F(RebasePushTest, ARemoteThatMovedRejectsTheLeaseAndKeepsTheState) {
  rebased_published_feature();
  const std::string theirs = push_from_elsewhere();
  // Fetching does not help a blind lease through: the recorded commit is what counts.
  git_out(repo, {"fetch", "-q", "origin"});

  // The fetch moved refs/remotes/origin/feature to their commit, so a lease without an explicit
  // commit would match the remote and overwrite it. The commit recorded before the rebase still
  // differs from it.
  auto pushed = force_push();
  ASSERT_FALSE(pushed);
  EXPECT_EQ(pushed.error(), "El remoto contiene cambios que todavía no tienes, y Git no los sobrescribió.");
  EXPECT_NE(pushed.err().detail.find("rejected"), std::string::npos) << pushed.err().detail;
  // "stale info" is Git's reason for a failed lease, which tells this refusal from an ordinary
  // non-fast-forward one.
  EXPECT_NE(pushed.err().detail.find("stale info"), std::string::npos) << pushed.err().detail;
  EXPECT_EQ(remote_tip("feature"), theirs) << "their commit survives";
  ASSERT_EQ(push_states().size(), 1u);
  auto still = push_state();
  ASSERT_TRUE(still) << still.error();
  // The state still names the old commit. Were it refreshed to the remote's new tip, a second
  // attempt would pass the lease and drop their work.
  EXPECT_EQ(still.value()["remoteHeadBefore"], *op.upstream_head_before);
}

TEST_F(RebasePushTest, AnotherUpstreamOrAnotherBranchIsRefusedBeforeGitPushes) {
  rebased_published_feature();
  const std::string published_before = remote_tip("feature");
  git_out(repo, {"branch", "--set-upstream-to=origin/main"});
  EXPECT_EQ(call("force_push_rebase", Json{{"repoPath", repo}}),
            "error:El upstream de la rama cambió desde el rebase. Revisa la configuración antes de publicar la "
            "historia reescrita.");
  // Having no upstream at all is refused too, and neither refusal uses the state up.
  git_out(repo, {"branch", "--unset-upstream"});
  EXPECT_FALSE(force_push());
  EXPECT_EQ(remote_tip("feature"), published_before);
  EXPECT_EQ(push_states().size(), 1u);

  // The state is looked up by the branch checked out: main has none, so the answer is null
  // although feature's state remains stored.
  git_out(repo, {"checkout", "-q", "main"});
  EXPECT_EQ(call("get_rebase_push_state", Json{{"repoPath", repo}}), "ok:null");
  EXPECT_EQ(call("force_push_rebase", Json{{"repoPath", repo}}),
            "error:No hay una historia reescrita pendiente de publicar con seguridad.");
  // With a detached HEAD there is no branch to look up, so even the read answers with an error
  // instead of null.
  git_out(repo, {"checkout", "-q", "--detach"});
  const std::string detached = "error:Necesitas estar en una rama activa para fusionar.";
  EXPECT_EQ(call("get_rebase_push_state", Json{{"repoPath", repo}}), detached);
  EXPECT_EQ(call("force_push_rebase", Json{{"repoPath", repo}}), detached);
  EXPECT_EQ(remote_tip("feature"), published_before);
}

TEST_F(RebasePushTest, TheLeaseAndTheRefspecNameFullReferencesAfterTheOptions) {
  published_feature();
  // The remote name differs from the local one, so swapping the two sides of the refspec, or
  // building the lease from the local name, would show.
  git_out(repo, {"push", "-q", "origin", "feature:published"});
  git_out(repo, {"fetch", "-q", "origin"});
  const std::string expected = trimmed(git_out(repo, {"rev-parse", "refs/remotes/origin/published"}));
  TappedGit git;
  auto pushed = push_with_lease(repo, "origin/published", expected, git);
  ASSERT_TRUE(pushed) << pushed.error();
  const auto pushes = git.calls_with("push");
  ASSERT_EQ(pushes.size(), 1u);
  // Only the last seven arguments are compared, from "push" on; whatever precedes them is left
  // open. After --end-of-options Git takes the remote and the refspec as plain arguments, even if
  // they began with a dash.
  const git::GitArgs tail(pushes[0].args.end() - 7, pushes[0].args.end());
  EXPECT_EQ(tail, (git::GitArgs{"push", "--no-follow-tags", "--recurse-submodules=no",
                                "--force-with-lease=refs/heads/published:" + expected, "--end-of-options", "origin",
                                "refs/heads/feature:refs/heads/published"}));
}

TEST_F(RebasePushTest, OptionShapedOrUnknownInputNeverReachesAPush) {
  published_feature();
  const std::string tip_before = remote_tip("feature");
  struct Case {
    std::string upstream;
    std::string expected;
    std::string message;
  };
  // The first three rows spoil the expected commit and must give the same message. The last two
  // spoil the upstream, and their empty message means that only the failure is checked.
  const Case cases[] = {
      {"origin/feature", "--upload-pack=touch /tmp/x", "La referencia del commit no es válida."},
      {"origin/feature", "-f", "La referencia del commit no es válida."},
      {"origin/feature", "", "La referencia del commit no es válida."},
      {"origin/missing", tip_before, ""},
      {"--receive-pack=x/feature", tip_before, ""},
  };
  for (const Case& c : cases) {
    // A new TappedGit for each row, so the recorded calls belong to that row alone.
    TappedGit git;
    auto pushed = push_with_lease(repo, c.upstream, c.expected, git);
    ASSERT_FALSE(pushed) << c.upstream << " " << c.expected;
    if (!c.message.empty()) {
      EXPECT_EQ(pushed.error(), c.message);
    }
    EXPECT_TRUE(git.calls_with("push").empty()) << c.upstream << " " << c.expected;
  }
  EXPECT_EQ(remote_tip("feature"), tip_before);
}

TEST_F(RebasePushTest, OnlyARebaseOfPublishedCommitsWithAKnownUpstreamLeavesAState) {
  published_feature();
  struct Case {
    std::string name;
    std::uint32_t published;
    bool upstream;
    bool upstream_head;
    bool stored;
  };
  // Each refused row takes away one condition of the last row. The row that stores must stay last,
  // because the rows share data_dir and a stored state would spoil the zero expected after a later
  // one.
  const Case cases[] = {
      {"nothing published", 0, true, true, false},
      {"no upstream", 2, false, true, false},
      {"no upstream commit", 2, true, false, false},
      {"published", 2, true, true, true},
  };
  for (const Case& c : cases) {
    RebaseOperation done = record("rebase-1-1-1");
    done.published_commits = c.published;
    if (!c.upstream) done.upstream.reset();
    if (!c.upstream_head) done.upstream_head_before.reset();
    record_rebase_push_state(data_dir, repo, done, git::system_git());
    EXPECT_EQ(push_states().size(), c.stored ? 1u : 0u) << c.name;
  }

  // A newer state of the same branch replaces the older; another branch keeps its own.
  commit_files(repo, {{"f4.txt", "cuatro\n"}}, "f4");
  RebaseOperation newer = record("rebase-1-1-2");
  // One published commit instead of the two stored by the last row, so rewritten_commits shows
  // which record survived. Three states were stored in all, and two remain because feature's
  // second replaced its first.
  newer.published_commits = 1;
  record_rebase_push_state(data_dir, repo, newer, git::system_git());
  RebaseOperation other = record("rebase-1-1-3");
  other.branch_to_rewrite = "main";
  record_rebase_push_state(data_dir, repo, other, git::system_git());
  const auto states = push_states();
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].branch, "feature");
  EXPECT_EQ(states[0].rewritten_commits, 1u);
  EXPECT_EQ(states[0].local_head_after, tip("feature"));
  EXPECT_EQ(states[1].branch, "main");
}

TEST_F(RebasePushTest, RecordingProblemsGoToStandardErrorOnly) {
  published_feature();
  RebaseOperation missing = record("rebase-1-1-1");
  // No such branch exists, so there is no new head to record: the problem is printed and the file
  // is not even created.
  missing.branch_to_rewrite = "gone";
  testing::internal::CaptureStderr();
  record_rebase_push_state(data_dir, repo, missing, git::system_git());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[mosslantern][rebase] no se pudo guardar el estado de Push seguro: "), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(data_dir + "/rebase-push-states.json"));

  // JSON cut off in the middle cannot be read back. Writing a new list over it would lose whatever
  // states it held, so the new state is given up instead.
  write_file(data_dir + "/rebase-push-states.json", "[{\"broken\": ");
  testing::internal::CaptureStderr();
  record_rebase_push_state(data_dir, repo, record("rebase-1-1-2"), git::system_git());
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no se pudo guardar el estado de Push seguro"), std::string::npos) << err;
  EXPECT_EQ(read_file(data_dir + "/rebase-push-states.json"), "[{\"broken\": ") << "a damaged file is left as it is";
}

TEST_F(RebasePushTest, ABrokenLockRefusesEveryCommand) {
  published_feature();
  // It must be the coordinator the app's commands use; breaking another one would leave them
  // working.
  auto& coordinator = *app.states().find<RebaseCoordinator>();
  try {
    // The guard needs a name to live until the throw; an unnamed one would be released before it.
    // Unwinding with the guard held is what marks the lock as broken.
    auto held = coordinator.lock();
    throw std::runtime_error("fault while holding the lock");
  } catch (const std::runtime_error&) {
  }
  const std::string broken = "error:No se pudo bloquear el coordinador de rebases.";
  // The commands that only read are refused as well, not just the push.
  for (const char* name : {"get_pending_rebase", "get_rebase_push_state", "force_push_rebase"})
    EXPECT_EQ(call(name, Json{{"repoPath", repo}}), broken) << name;
}

}  // namespace
}  // namespace tw::rebasetest
