// The rebase previews: what a rebase would replay and publish, where it would run, what
// forbids it now, and the commits the interactive plan editor offers.
#include "git/rebase_operations/rebase_analysis.h"

#include <gtest/gtest.h>

#include "git/merge_operations/merge_store.h"
#include "git/operation_files.h"
#include "git/rebase_operations/rebase_plan_commits.h"
#include "rebase_test_support.h"

namespace tw::rebasetest {
namespace {

using git::rebases::parse_plan_commits;
using git::rebases::read_commit_count;

// Checks what the user is told before a rebase starts. The two parsers are called directly on
// literal Git output, while the preview commands run through the app on real repositories. Those
// tests give a branch and its base separate commits, change one circumstance at a time, such as
// local files, another worktree, a cherry-pick or a stored record, and read the status with its
// reason. Steps inside a test build on the repository the earlier ones left, so their order
// matters.
class RebasePreviewTest : public RebaseTest {
 protected:
  Json preview(const std::string& source, const std::string& base) {
    auto answer = app.call("preview_rebase", rebase_args(source, base));
    EXPECT_TRUE(answer) << answer.error();
    // A function returning a value cannot use ASSERT, so a failed call gives a null Json. Looking
    // up a key in it yields null, and the caller's comparisons fail without reading a missing
    // value.
    return answer ? answer.value() : Json();
  }
};

// Surrounding white space and one leading plus are accepted, but a digit must follow and nothing
// else may. 4294967295 is the largest 32-bit value; one more is refused instead of wrapping to 0.
TEST(RebaseCommitCount, ReadsOnlyPlainCounts) {
  const struct {
    const char* output;
    std::optional<std::uint32_t> count;
  } cases[] = {{"7\n", 7u},
               {"+7", 7u},
               {" 0 ", 0u},
               {"4294967295", 4294967295u},
               {"4294967296", std::nullopt},
               {"7 commits", std::nullopt},
               {"", std::nullopt},
               {"+", std::nullopt},
               {"-1", std::nullopt}};
  for (const auto& c : cases) {
    // The caller supplies the error text, which must come back unchanged for every refused output.
    auto count = read_commit_count(c.output, "malo");
    SCOPED_TRACE(c.output);
    ASSERT_EQ(count.ok(), c.count.has_value());
    if (count) {
      EXPECT_EQ(count.value(), *c.count);
    } else {
      EXPECT_EQ(count.error(), "malo");
    }
  }
}

TEST(RebasePlanCommitRecords, SevenFieldsPerCommitAndAnyOtherByteKept) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL bytes, at which a plain C string would end. The literal is split
  // before "2024" because \0 followed by 2 would be read as one longer octal escape. Each record
  // holds hash, short hash, author name, email, date, subject and message.
  auto parsed = parse_plan_commits(
      "aaa\0a\0Ana\0ana@x\0"
      "2024-01-01T00:00:00+00:00\0sub \x1f x\0sub \x1f x\n\nbody\x1e\n\n\0"
      "bbb\0b\0Bea\0bea@x\0t\0two\0two\n\0"s);
  ASSERT_TRUE(parsed) << parsed.error();
  ASSERT_EQ(parsed.value().size(), 2u);
  EXPECT_EQ(parsed.value()[0].hash, "aaa");
  EXPECT_EQ(parsed.value()[0].subject, "sub \x1f x");
  // The newlines that end the message are dropped, while the \x1e before them and the blank line
  // inside stay.
  EXPECT_EQ(parsed.value()[0].message, "sub \x1f x\n\nbody\x1e");
  EXPECT_EQ(parsed.value()[0].author_email, "ana@x");
  EXPECT_EQ(parsed.value()[1].author_name, "Bea");
  EXPECT_EQ(parsed.value()[1].message, "two");
  // No output means no commits, which is a valid answer and not an error.
  EXPECT_TRUE(parse_plan_commits("").value().empty());

  // Three fields where seven are due: the whole answer is refused rather than filled with blanks.
  auto short_record = parse_plan_commits("aaa\0a\0sub\0"s);
  ASSERT_FALSE(short_record);
  EXPECT_EQ(short_record.error(), "Git devolvió metadatos de commit incompletos para el rebase interactivo.");
}

TEST_F(RebasePreviewTest, StatusesAndReasons) {
  commits_on("topic", {"t1", "t2"});
  commit_files(repo, {{"main.txt", "m\n"}}, "main moves");
  commits_on("contained", {"c1"});  // made from the new main: the base is its ancestor
  // One commit behind main's new tip and with nothing of its own, so there is nothing to replay.
  git_out(repo, {"branch", "behind", "HEAD~1"});

  Json same = preview("topic", "topic");
  EXPECT_EQ(same["status"], "same-branch");
  EXPECT_EQ(same["unavailableReason"], "La rama a reescribir y la base deben ser distintas.");
  // Neither branch exists, yet the answer is the same: the names are compared before they are
  // looked up.
  EXPECT_EQ(preview("nowhere", "nowhere")["status"], "same-branch");

  Json contained = preview("contained", "main");
  EXPECT_EQ(contained["status"], "up-to-date");
  // The branch has a commit of its own, c1, but it already sits on main's tip, so none needs
  // replaying and the count is 0, not 1.
  EXPECT_EQ(contained["commitsToReapply"], 0);
  EXPECT_TRUE(contained["unavailableReason"].is_null());
  EXPECT_EQ(preview("behind", "main")["status"], "up-to-date");

  // A branch not checked out, with a dirty workspace: ready, isolated.
  write_file(repo + "/untracked.txt", "u\n");
  Json isolated = preview("topic", "main");
  EXPECT_EQ(isolated["status"], "ready");
  EXPECT_EQ(isolated["commitsToReapply"], 2);
  EXPECT_EQ(isolated["workspaceDirty"], true);
  EXPECT_EQ(isolated["requiresIsolatedWorktree"], true);
  EXPECT_EQ(isolated["sourceIsWorkspace"], false);
  EXPECT_EQ(isolated["canRebase"], true);
  const std::vector<std::string> keys = {"sourceBranch",       "baseBranch",        "workspaceBranch",
                                         "commitsToReapply",   "publishedCommits",  "status",
                                         "workspaceDirty",     "sourceIsWorkspace", "requiresIsolatedWorktree",
                                         "sourceWorktreePath", "canRebase",         "unavailableReason"};
  // Json keeps its keys in insertion order, so this fixes the order of the answer's fields as well
  // as their names.
  std::vector<std::string> order;
  for (const auto& item : isolated.items()) order.push_back(item.key());
  EXPECT_EQ(order, keys);

  // The workspace branch with an untracked file: dirty.
  git_out(repo, {"checkout", "-q", "topic"});
  // The untracked file is the same as before; what changed is that topic is now the branch of the
  // dirty workspace, so the rebase would have to run there.
  Json dirty = preview("topic", "main");
  EXPECT_EQ(dirty["status"], "dirty");
  EXPECT_EQ(dirty["canRebase"], false);
  EXPECT_EQ(dirty["unavailableReason"],
            "Tienes cambios locales sin commit en topic. Guárdalos, prepáralos o crea un commit antes de reescribir "
            "esta rama.");
  // Git refuses to check out one branch in two worktrees, so the workspace must leave topic before
  // the worktree is added.
  git_out(repo, {"checkout", "-q", "main"});
  fs::remove(repo + "/untracked.txt");

  // Checked out in another worktree.
  const std::string other = dir / "other";
  git_out(repo, {"worktree", "add", "-q", other, "topic"});
  Json unavailable = preview("topic", "main");
  EXPECT_EQ(unavailable["status"], "unavailable");
  EXPECT_EQ(unavailable["sourceWorktreePath"], other);
  EXPECT_EQ(unavailable["unavailableReason"],
            "«topic» ya está abierta en otro worktree. Tarnwick no modificará ese workspace automáticamente.");
}

TEST_F(RebasePreviewTest, AnOperationInProgressMakesItIncompatible) {
  commits_on("topic", {"t1"});
  commit_on("pick", {{"a.txt", "one\nPICK\nthree\n"}}, "pick");
  commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main");
  // Both commits change the same line, so the cherry-pick stops on a conflict and remains in
  // progress.
  EXPECT_NE(git_status(repo, {"cherry-pick", "pick"}), 0);
  Json answer = preview("topic", "main");
  EXPECT_EQ(answer["status"], "incompatible");
  // Zero although topic has one commit to replay: with an operation in progress the commits are
  // not counted.
  EXPECT_EQ(answer["commitsToReapply"], 0);
  EXPECT_EQ(answer["unavailableReason"],
            "No se puede iniciar el rebase mientras haya un cherry-pick en curso. Resuélvelo o abórtalo antes de "
            "continuar.");
}

TEST_F(RebasePreviewTest, PublishedCommitsCountWhatTheUpstreamAlreadyHas) {
  const std::string remote = dir / "remote.git";
  git_out(dir.path(), {"init", "-q", "--bare", remote});
  git_out(repo, {"remote", "add", "origin", "file://" + remote});
  commits_on("topic", {"t1", "t2", "t3"});
  EXPECT_EQ(preview("topic", "main")["publishedCommits"], 0);  // no upstream yet
  // The -u sets the upstream that the published count is read from.
  git_out(repo, {"push", "-q", "-u", "origin", "topic"});
  commits_on("topic", {"t4", "t5"});
  commit_files(repo, {{"main.txt", "m\n"}}, "main moves");
  Json answer = preview("topic", "main");
  // All five commits would be replayed, but only t1 to t3 were pushed; t4 and t5 came later and
  // exist only locally.
  EXPECT_EQ(answer["commitsToReapply"], 5);
  EXPECT_EQ(answer["publishedCommits"], 3);
}

TEST_F(RebasePreviewTest, InteractivePreviewListsTheCommitsOldestFirst) {
  auto hashes = commits_on("topic", {"first", "second"});
  git_out(repo, {"checkout", "-q", "topic"});
  write_file(repo + "/s.txt", "s\n");
  git_out(repo, {"add", "s.txt"});
  git_out(repo, {"commit", "-q", "-m", "with \x1f separator\n\nbody line\n"});
  // Must be read before the checkout below, which moves HEAD to main.
  hashes.push_back(head(repo));
  git_out(repo, {"checkout", "-q", "main"});
  commit_files(repo, {{"main.txt", "m\n"}}, "main moves");

  auto answer = app.call("preview_interactive_rebase", rebase_args("topic", "main~1"));
  ASSERT_FALSE(answer);  // not a branch name
  auto listed = app.call("preview_interactive_rebase", rebase_args("topic", "main"));
  ASSERT_TRUE(listed) << listed.error();
  const Json& commits = listed.value()["commits"];
  ASSERT_EQ(commits.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(commits[i]["hash"], hashes[i]);
  EXPECT_EQ(commits[0]["subject"], "first");
  EXPECT_EQ(commits[0]["authorName"], "Ana Tester");
  EXPECT_EQ(commits[0]["authoredAt"], "2024-05-06T07:08:09+02:00");
  EXPECT_EQ(commits[2]["subject"], "with \x1f separator");
  EXPECT_EQ(commits[2]["message"], "with \x1f separator\n\nbody line");
  // Git chooses the length of a short hash, so it is compared with a prefix of its own length.
  EXPECT_EQ(commits[2]["shortHash"], hashes[2].substr(0, commits[2]["shortHash"].get<std::string>().size()));
}

TEST_F(RebasePreviewTest, AStoredRebaseBlocksThePreviewsUntilItIsCleanedUp) {
  auto hashes = commits_on("topic", {"t1"});
  commit_files(repo, {{"main.txt", "m\n"}}, "main moves");
  git::rebases::RebaseOperation record;
  record.operation_id = "rebase-1-2-3";
  record.repository_id = git::repository_id(repo);
  record.repository_path = repo;
  // The record names a branch other than the one previewed, so the block covers the repository and
  // not just that branch.
  record.branch_to_rewrite = "other";
  record.base_branch = "main";
  record.status = "failed";
  ASSERT_TRUE(git::rebases::store_rebase_operation(data_dir, record));

  const std::string reason =
      "No se puede iniciar el rebase mientras haya otra operación Git en curso. Resuélvela o abórtala antes de "
      "continuar.";
  Json answer = preview("topic", "main");
  EXPECT_EQ(answer["status"], "incompatible");
  // Unlike with the cherry-pick, the count is still given here; only the rebase is blocked.
  EXPECT_EQ(answer["commitsToReapply"], 1);
  EXPECT_EQ(answer["unavailableReason"], reason);
  auto listed = app.call("preview_interactive_rebase", rebase_args("topic", "main"));
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ(listed.value()["preview"]["unavailableReason"], reason);
  // The interactive preview succeeds and carries the reason, but offers no commits to plan with.
  EXPECT_TRUE(listed.value()["commits"].empty());

  EXPECT_EQ(call("cleanup_rebase_operation", Json{{"repoPath", repo}, {"operationId", "rebase-1-2-3"}}), "ok:null");
  // No Git operation was ever running, so removing the stored record is enough to make the same
  // preview ready.
  EXPECT_EQ(preview("topic", "main")["status"], "ready");
}

}  // namespace
}  // namespace tw::rebasetest
