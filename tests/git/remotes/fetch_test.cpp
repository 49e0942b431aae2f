// Fetch and pull on real repositories with local bare repositories as remotes.
#include "git/remotes/fetch.h"

#include "../../support/recording_git_runner.h"
#include "git/remotes/provider_credentials.h"
#include "remote_test_support.h"

namespace tw::git {
namespace {

using namespace remotestest;

// Adds nothing to RemoteRepo, so the repository, its origin and the helpers used below all come
// from that fixture; the subclass gives these tests their own suite name.
class Fetch : public RemoteRepo {};

TEST_F(Fetch, EveryRemoteInOrderWithPruneAndProgress) {
  // The backup is cloned before "gone" exists, so that branch can only ever arrive from origin.
  git_out(dir.path(), {"clone", "-q", "--bare", dir / "origin.git", "backup.git"});
  git_out(repo, {"remote", "add", "backup", "file://" + (dir / "backup.git")});
  // The branch has to be fetched once before it is deleted at origin: without a tracking reference
  // already in place, its absence at the end would prove nothing about pruning.
  git_out(dir / "origin.git", {"branch", "gone"});
  ASSERT_TRUE(call("fetch_repository", {{"repoPath", repo}}));
  ASSERT_TRUE(ref_exists(repo, "refs/remotes/origin/gone"));
  git_out(dir / "origin.git", {"branch", "-D", "gone"});
  const std::string ahead = advance_origin("segundo");

  // The trailing slash spells the same repository differently; the progress check at the end still
  // expects the events of both calls in one list.
  auto answer = call("fetch_repository", {{"repoPath", repo + "/"}});
  EXPECT_EQ(answer_text(answer), "ok:\"\"") << "git fetch reports on standard error";
  EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "refs/remotes/origin/main"})), ahead);
  EXPECT_FALSE(ref_exists(repo, "refs/remotes/origin/gone"));
  EXPECT_TRUE(ref_exists(repo, "refs/remotes/backup/main"));
  // Git lists remotes by name.
  const std::vector<std::string> once = {"started/2", "remote:backup:1/2", "remote:origin:2/2", "finished/2"};
  // Progress accumulates over the two calls, so the expected list is one run's events repeated.
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(progress("fetch"), twice);
}

// A remote that cannot be reached does not keep the others from being fetched: every remote
// is fetched, then the failed ones are named, each with its reason, and Git's text for each is
// the detail. With a single remote the answer is that remote's failure.
TEST_F(Fetch, EveryRemoteIsFetchedAndTheFailedOnesAreNamed) {
  // With origin gone the remotes are "first", "second" and "third". The broken one sits in the
  // middle, so reaching "third" shows that the loop goes on after a failure.
  git_out(repo, {"remote", "remove", "origin"});
  git_out(dir.path(), {"clone", "-q", "--bare", dir / "origin.git", "third.git"});
  git_out(repo, {"remote", "add", "first", origin_url()});
  git_out(repo, {"remote", "add", "second", "file://" + (dir / "missing.git")});
  git_out(repo, {"remote", "add", "third", "file://" + (dir / "third.git")});
  auto answer = call("fetch_repository", {{"repoPath", repo}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.err().kind, ErrKind::RepositoryUnavailable) << answer.error();
  // The first line is the summary; the reasons follow on lines of their own, which is why the next
  // search begins with a newline.
  EXPECT_EQ(answer.error().substr(0, answer.error().find('\n')),
            "Falló el Fetch de «second»; los demás remotos se obtuvieron.");
  EXPECT_NE(answer.error().find("\n«second»: No hay ningún repositorio en «" + (dir / "missing.git")),
            std::string::npos)
      << answer.error();
  // rfind with position 0 matches only at the start, so this also shows that the successful
  // "first" adds nothing ahead of the failure in the detail.
  EXPECT_EQ(answer.err().detail.rfind("«second»: fatal: ", 0), 0u) << answer.err().detail;
  EXPECT_NE(answer.err().detail.find("missing.git"), std::string::npos) << answer.err().detail;
  EXPECT_TRUE(ref_exists(repo, "refs/remotes/first/main"));
  EXPECT_TRUE(ref_exists(repo, "refs/remotes/third/main"));
  // A failing remote still takes its place in the count, as 2/3 here; only the closing event
  // changes from "finished" to "failed".
  EXPECT_EQ(progress("fetch"), (std::vector<std::string>{"started/3", "remote:first:1/3", "remote:second:2/3",
                                                         "remote:third:3/3", "failed/3"}));

  // Every remote failing: each is named, in order.
  git_out(repo, {"remote", "set-url", "first", "file://" + (dir / "gone-1.git")});
  // "second" still points at a missing folder, so now all three fail and the summary drops its
  // clause about the other remotes.
  git_out(repo, {"remote", "set-url", "third", "file://" + (dir / "gone-3.git")});
  auto all = call("fetch_repository", {{"repoPath", repo}});
  ASSERT_FALSE(all);
  EXPECT_EQ(all.error().substr(0, all.error().find('\n')), "Falló el Fetch de «first», «second» y «third».");
  for (const char* name : {"\n«first»: No hay ningún repositorio en ", "\n«second»: No hay ningún repositorio en ",
                           "\n«third»: No hay ningún repositorio en "})
    EXPECT_NE(all.error().find(name), std::string::npos) << all.error();
  // Unlike the message, the detail has no summary line, so its first entry has no newline before
  // it.
  for (const char* name : {"«first»: fatal: ", "\n«second»: fatal: ", "\n«third»: fatal: "})
    EXPECT_NE(all.err().detail.find(name), std::string::npos) << all.err().detail;

  // One remote: its sentence, Git's own text as it came as the detail.
  git_out(repo, {"remote", "remove", "first"});
  git_out(repo, {"remote", "remove", "third"});
  auto alone = call("fetch_repository", {{"repoPath", repo}});
  ASSERT_FALSE(alone);
  EXPECT_EQ(alone.error(), "No hay ningún repositorio en «" + (dir / "missing.git") + "», o no tienes acceso a él.");
  // The text starts directly with Git's "fatal:", without the «second» label used when several
  // remotes are configured.
  EXPECT_EQ(alone.err().detail.rfind("fatal: '", 0), 0u) << alone.err().detail;
}

TEST_F(Fetch, WithoutRemotesAnswersEmptyWithoutFetching) {
  git_out(repo, {"remote", "remove", "origin"});
  // Calling fetch_repository directly, rather than through the command, lets the test inspect
  // which Git calls were made.
  TappedGit git;
  TransferProgress progress(nullptr, repo, "fetch");
  EXPECT_EQ(fetch_repository(repo, progress, git).value(), "");
  EXPECT_TRUE(git.calls_with("fetch").empty());
}

// A remote name written into the configuration by hand, shaped like an option, is refused
// before its fetch runs; origin, listed after it, is still fetched.
TEST_F(Fetch, ARemoteNameShapedLikeAnOptionNeverReachesGit) {
  // Read as an option, the first name would make Git run "touch pwned" as its upload-pack command,
  // leaving a file that the test looks for.
  for (const std::string name : {"--upload-pack=touch pwned;false", "-c"}) {
    SCOPED_TRACE(name);
    git_out(repo, {"config", "remote." + name + ".url", origin_url()});
    TappedGit git;
    TransferProgress progress(nullptr, repo, "fetch");
    auto fetched = fetch_repository(repo, progress, git);
    EXPECT_EQ(fetched.error(), "Falló el Fetch de «" + name + "»; los demás remotos se obtuvieron.\n«" + name +
                                   "»: El nombre del remoto no es válido.");
    auto fetches = git.calls_with("fetch");
    // The single recorded fetch is origin's, so the malformed name was refused before any call was
    // made for it.
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_TRUE(ends_with_args(fetches[0].args, {"--end-of-options", "origin"}));
    EXPECT_FALSE(fs::exists(repo + "/pwned"));
    // Each round must start with origin as the only other remote; a leftover name would be a
    // second failure and change the expected message.
    git_out(repo, {"config", "--remove-section", "remote." + name});
  }
}

TEST_F(Fetch, OutputsAreJoinedWithoutEmptyOnes) {
  struct Case {
    std::string a, b, c, joined;
  };
  // The second case shows the rule: "de a\n" and "  de c " are trimmed, the empty output between
  // them is dropped, and a single newline joins the rest.
  const Case cases[] = {
      {"", "de b", "", "de b"},
      {"de a\n", "", "  de c ", "de a\nde c"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    testing::RecordingGitRunner git;
    git.reply({"remote", "-v"}, 0, "a\t/a (fetch)\nb\t/b (fetch)\nc\t/c (fetch)\n")
        .reply({"fetch", "--prune", "--end-of-options", "a"}, 0, c.a)
        .reply({"fetch", "--prune", "--end-of-options", "b"}, 0, c.b)
        .reply({"fetch", "--prune", "--end-of-options", "c"}, 0, c.c);
    TransferProgress progress(nullptr, repo, "fetch");
    EXPECT_EQ(fetch_repository(repo, progress, git).value(), c.joined);
  }
}

// Answers by remote name in the three ways a fetch must handle: an error for "caducado", an
// environment for "hosted", and an empty optional, meaning no sign-in, for the rest.
class FakeProvider final : public ProviderCredentials {
 public:
  CredentialEnvironment fetch_environment(const GitRemote& remote) override {
    // Recorded before the answer is chosen, so the list also shows questions that end in an error.
    asked.push_back(remote.name + " " + remote.fetch_url);
    if (remote.name == "caducado") return Err("La sesión de GitLab expiró. Conecta tu cuenta de nuevo.");
    if (remote.name != "hosted") return std::optional<EnvPairs>{};
    return std::optional<EnvPairs>(EnvPairs{{"TARNWICK_GITLAB_ASKPASS", "1"}});
  }
  CredentialEnvironment push_environment(const std::vector<std::string>& urls) override {
    pushed.push_back(urls);
    return std::optional<EnvPairs>(EnvPairs{{"TARNWICK_BITBUCKET_ASKPASS", "1"}});
  }
  std::vector<std::string> asked;
  std::vector<std::vector<std::string>> pushed;
};

TEST_F(Fetch, AProviderSignInTurnsSubmodulesOffAndAProviderErrorStopsTheFetch) {
  git_out(repo, {"remote", "add", "hosted", origin_url()});
  git_out(repo, {"remote", "add", "raro", "file://" + (dir / "origin.git") + "\\x"});
  FakeProvider provider;
  // Declared after the provider it points to, so it is destroyed first and never outlives it.
  Installed installed(&provider);
  TappedGit git;
  TransferProgress progress(nullptr, repo, "fetch");
  auto fetched = fetch_repository(repo, progress, git);
  EXPECT_FALSE(fetched) << "the URL with a backslash leads nowhere";
  EXPECT_EQ(provider.asked, (std::vector<std::string>{"hosted " + origin_url(), "origin " + origin_url()}))
      << "a URL with a backslash is never offered a sign-in";
  auto fetches = git.calls_with("fetch");
  ASSERT_EQ(fetches.size(), 3u);
  const GitCall& hosted = fetches[0];
  // With a sign-in, submodule recursion is switched off both by configuration and by flag; the
  // plain origin fetch below carries neither.
  EXPECT_EQ(hosted.args, (GitArgs{"-c", "submodule.recurse=false", "fetch", "--prune", "--no-recurse-submodules",
                                  "--end-of-options", "hosted"}));
  EXPECT_EQ(hosted.env, (EnvPairs{{"TARNWICK_GITLAB_ASKPASS", "1"}}));
  EXPECT_GT(kTransferTimeLimit, kLocalGitTimeLimit);
  EXPECT_EQ(fetches[1].args, (GitArgs{"fetch", "--prune", "--end-of-options", "origin"}));
  EXPECT_TRUE(fetches[1].env.empty());
  for (const GitCall& fetch : fetches) EXPECT_EQ(fetch.time_limit, kTransferTimeLimit) << "never cut like a local run";

  // Without "raro" the provider's error is the only possible failure in the second run.
  git_out(repo, {"remote", "remove", "raro"});
  git_out(repo, {"remote", "add", "caducado", origin_url()});
  TappedGit again;
  auto stopped = fetch_repository(repo, progress, again);
  // A provider error comes back unchanged, with no summary naming the remote, and ends the run at
  // once, whereas an unreachable remote lets the others continue.
  EXPECT_EQ(stopped.error(), "La sesión de GitLab expiró. Conecta tu cuenta de nuevo.");
  EXPECT_TRUE(again.calls_with("fetch").empty()) << "caducado is listed first";
}

TEST_F(Fetch, PullFastForwardsAndRefusesADivergedBranch) {
  const std::string ahead = advance_origin("remoto");
  EXPECT_TRUE(call("pull_repository", {{"repoPath", repo}}));
  // HEAD is exactly origin's commit, so the pull moved the branch without creating a merge commit.
  EXPECT_EQ(head(repo), ahead);
  EXPECT_EQ(progress("pull"), (std::vector<std::string>{"started/1", "finished/1"}));

  advance_origin("otro");
  // Origin and the local branch now each have one commit on top of the shared one, so no
  // fast-forward is possible.
  const std::string local = commit_files(repo, {{"local.txt", "local\n"}}, "local");
  auto refused = call("pull_repository", {{"repoPath", repo}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error_kind(), ErrKind::Diverged);
  EXPECT_EQ(refused.error().rfind("«main» y «origin/main» tienen commits propios", 0), 0u) << refused.error();
  EXPECT_NE(refused.err().detail.find("Not possible to fast-forward"), std::string::npos) << refused.err().detail;
  // The refusal must leave no trace: HEAD stays on the local commit, and the empty status below
  // rules out a half-applied merge.
  EXPECT_EQ(head(repo), local);
  EXPECT_EQ(git_out(repo, {"status", "--porcelain"}), "");
}

}  // namespace
}  // namespace tw::git
