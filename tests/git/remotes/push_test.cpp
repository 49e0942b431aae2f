// Push, publish and tag push on real repositories with a local bare repository as remote.
#include "git/remotes/push.h"

#include "command/app_paths.h"
#include "git/operation_files.h"
#include "git/rebase_operations/rebase_store.h"
#include "git/remotes/provider_credentials.h"
#include "remote_test_support.h"

namespace tw::git {
namespace {

using namespace remotestest;

class Push : public RemoteRepo {};

TEST_F(Push, PushSendsTheCurrentBranchToItsUpstream) {
  const std::string local = commit_files(repo, {{"b.txt", "dos\n"}}, "segundo");
  auto answer = call("push_repository", {{"repoPath", repo}});
  EXPECT_EQ(answer_text(answer), "ok:\"\"") << "git push reports on standard error";
  EXPECT_EQ(remote_head("main"), local);
  EXPECT_EQ(progress("push"), (std::vector<std::string>{"started/1", "remote:origin:1/1", "finished/1"}));

  // Gives origin a commit this repository lacks, so the next local commit diverges from it and Git
  // rejects the push as not a fast-forward.
  advance_origin("remoto");
  commit_files(repo, {{"c.txt", "tres\n"}}, "tercero");
  auto rejected = call("push_repository", {{"repoPath", repo}});
  ASSERT_FALSE(rejected);
  // The user reads the sentence; Git's own "[rejected]" line is kept in the detail.
  EXPECT_EQ(rejected.error(), "El remoto contiene cambios que todavía no tienes, y Git no los sobrescribió.");
  EXPECT_NE(rejected.err().detail.find("[rejected]"), std::string::npos) << rejected.err().detail;
  EXPECT_EQ(progress("push").back(), "failed/1");
}

// A branch that tracks another local branch has no remote to go to: Push answers as for a
// branch without upstream, and the local branch it tracks stays where it was.
TEST_F(Push, ABranchTrackingALocalBranchIsNotPushedIntoIt) {
  git_out(repo, {"checkout", "-q", "-b", "topic", "--track", "main"});
  // Pins the premise: Git records a local upstream as the remote ".". Without it, the refusal
  // below could have another cause.
  ASSERT_EQ(trimmed(git_out(repo, {"config", "branch.topic.remote"})), ".");
  commit_files(repo, {{"t.txt", "tema\n"}}, "tema");
  auto answer = call("push_repository", {{"repoPath", repo}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "La rama «topic» no tiene upstream. Publícala para enviarla a un remoto.");
  EXPECT_EQ(answer.err().kind, ErrKind::Validation);
  // topic is one commit ahead of main, so a push to "." would have been a plain fast-forward,
  // moving main without any complaint from Git.
  EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "main"})), first);
  EXPECT_EQ(remote_head("main"), first);
}

// A remote whose push URL leads back into this repository (its folder, its .git, a link to
// it, a linked worktree of it) is the repository itself, as "." is: Push would move one of
// its own branches, and says the remote is this repository. Another repository on a local
// path is still pushed to.
TEST_F(Push, ARemoteThatIsThisRepositoryIsNotPushedIntoIt) {
  // Cloned before base exists, so backup.git gets its own base from the loop below.
  git_out(dir.path(), {"clone", "-q", "--bare", dir / "origin.git", "backup.git"});
  // base is checked out nowhere. Git by default refuses a push into a checked-out branch, and that
  // refusal would hide whether Push itself recognised the repository.
  git_out(repo, {"branch", "base"});
  git_out(repo, {"worktree", "add", "-q", dir / "linked", "-b", "linked"});
  fs::create_directory_symlink(repo, dir / "enlace");
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;  // the remote "self" and the branch's keys
    bool refused;
  };
  const std::string own_repository = "El remoto «self» es este mismo repositorio.";
  // In the row with only a push URL, fetches read from backup.git while pushes would come back
  // here, so the decision has to rest on the push URL. In the push remote row the branch tracks
  // origin/main, and self is reached through remote.pushDefault.
  const Case cases[] = {
      {"its folder", {{"remote.self.url", repo}}, true},
      {"a relative path", {{"remote.self.url", "."}}, true},
      {"a file URL", {{"remote.self.url", "file://" + repo}}, true},
      {"its .git folder", {{"remote.self.url", repo + "/.git"}}, true},
      {"a link to it", {{"remote.self.url", dir / "enlace"}}, true},
      {"a linked worktree", {{"remote.self.url", dir / "linked"}}, true},
      {"its push URL only", {{"remote.self.url", dir / "backup.git"}, {"remote.self.pushurl", repo}}, true},
      {"the push remote", {{"remote.self.url", repo}, {"remote.pushDefault", "self"}}, true},
      {"another repository", {{"remote.self.url", dir / "backup.git"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Exit codes are ignored here: in the first case there is no remote self to remove, and in
    // most cases no pushDefault to unset.
    git_status(repo, {"remote", "remove", "self"});
    git_status(repo, {"config", "--unset", "remote.pushDefault"});
    git_out(repo, {"checkout", "-q", "main"});
    // Both copies of base return to the first commit, so a later check can tell whether this case
    // moved one of them.
    git_out(repo, {"branch", "-f", "base", first});
    git_out(dir / "backup.git", {"branch", "-f", "base", first});
    for (const auto& [key, value] : c.keys) git_out(repo, {"config", key, value});
    // The remote is written key by key instead of with git remote add, so it has no fetch refspec
    // until this line. Without one, the fetch would not create the self/base that the checkout
    // tracks.
    git_out(repo, {"config", "remote.self.fetch", "+refs/heads/*:refs/remotes/self/*"});
    git_out(repo, {"fetch", "-q", "self"});
    // Pushed to its own remote, the branch goes to the upstream; to another, to its own name.
    const bool to_upstream = c.name != "the push remote";
    // -B rather than -b, because trabajo is left over from the previous case and has to start
    // again from its new upstream.
    git_out(repo, {"checkout", "-q", "-B", "trabajo", "--track", to_upstream ? "self/base" : "origin/main"});
    // Puts trabajo one commit ahead of its upstream, so Git would accept the push as a
    // fast-forward and the refusal has to come from Push.
    const std::string work = commit_files(repo, {{"t.txt", c.name}}, c.name);
    auto answer = call("push_repository", {{"repoPath", repo}});
    if (c.refused) {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error(), own_repository);
      EXPECT_EQ(answer.err().kind, ErrKind::Validation);
      EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "refs/heads/base"})), first);
    } else {
      ASSERT_TRUE(answer) << answer.error();
      EXPECT_EQ(trimmed(git_out(dir / "backup.git", {"rev-parse", "refs/heads/base"})), work);
      // The commit reached the base of backup.git; the branch of the same name in this repository
      // must not have moved with it.
      EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "refs/heads/base"})), first);
    }
  }
}

// Without an upstream argument the branch is published under its own name and starts tracking it.
// With origin/release, topic is sent to release and its tracking configuration is left alone.
TEST_F(Push, PublishSetsTheUpstreamOrPushesToAnotherRemoteBranchName) {
  git_out(repo, {"checkout", "-q", "-b", "feature"});
  const std::string feature = commit_files(repo, {{"f.txt", "f\n"}}, "feature");
  auto published =
      call("publish_branch",
           {{"repoPath", repo}, {"remoteName", "origin"}, {"branchName", "feature"}, {"upstream", nullptr}});
  // This is Git's line about the new tracking, from its standard output; the second publish sets
  // no tracking and so answers with an empty string.
  EXPECT_EQ(answer_text(published), "ok:\"branch 'feature' set up to track 'origin/feature'.\"");
  EXPECT_EQ(remote_head("feature"), feature);
  EXPECT_EQ(config("branch.feature.merge"), "refs/heads/feature");
  EXPECT_EQ(progress("publish"), (std::vector<std::string>{"started/1", "remote:origin:1/1", "finished/1"}));

  // release is created directly in the bare repository, so the fetch is needed before
  // origin/release is known here.
  git_out(dir / "origin.git", {"branch", "release", first});
  git_out(repo, {"fetch", "-q", "origin"});
  // Names main as the start because feature is checked out; otherwise feature's commit would
  // travel to release as well.
  git_out(repo, {"checkout", "-q", "-b", "topic", "main"});
  const std::string topic = commit_files(repo, {{"t.txt", "t\n"}}, "topic");
  published =
      call("publish_branch",
           {{"repoPath", repo}, {"remoteName", "origin"}, {"branchName", "topic"}, {"upstream", "origin/release"}});
  EXPECT_EQ(answer_text(published), "ok:\"\"");
  EXPECT_EQ(remote_head("release"), topic);
  EXPECT_FALSE(ref_exists(dir / "origin.git", "refs/heads/topic"));
  // git config --get exits with 1 when the key is missing.
  EXPECT_EQ(git_status(repo, {"config", "--get", "branch.topic.merge"}), 1) << "no upstream is set for another name";
}

TEST_F(Push, PublishChecksInOrderBeforeGitPushes) {
  git_out(dir.path(), {"clone", "-q", "--bare", dir / "origin.git", "backup.git"});
  git_out(repo, {"remote", "add", "backup", "file://" + (dir / "backup.git")});
  // Makes backup/main a known remote branch, so its row is refused for belonging to another
  // remote, not for being unavailable.
  git_out(repo, {"fetch", "-q", "backup"});
  git_out(repo, {"branch", "feature"});
  struct Case {
    std::string remote, branch;
    // Json rather than a string, since null, meaning no upstream chosen, has to be passed as well
    // as a name.
    Json upstream;
    std::string error;
  };
  // Each row spoils one argument. The first remote name has the form of a Git option that would
  // run a command, and the check for a file named pwned after the loop shows that it did not run.
  const Case cases[] = {
      {"--upload-pack=touch pwned", "feature", nullptr, "El nombre del remoto no es válido."},
      {"nada", "feature", nullptr, "El remoto «nada» no existe."},
      {"origin", "-x", nullptr, ""},
      {"origin", "nada", nullptr, "La rama local «nada» no existe."},
      {"origin", "feature", "backup/main", "El upstream «backup/main» pertenece a otro remoto."},
      {"origin", "feature", "origin/nunca", "La rama remota «origin/nunca» no está disponible. Haz Fetch primero."},
  };
  for (const auto& c : cases) {
    auto answer =
        call("publish_branch",
             {{"repoPath", repo}, {"remoteName", c.remote}, {"branchName", c.branch}, {"upstream", c.upstream}});
    ASSERT_FALSE(answer) << c.remote << " " << c.branch;
    // An empty text means that the refusal is required but its wording is left open.
    if (!c.error.empty()) {
      EXPECT_EQ(answer.error(), c.error);
    }
  }
  EXPECT_FALSE(fs::exists(repo + "/pwned"));
  // feature exists here and was never published, so its absence on origin shows that no row got as
  // far as pushing.
  EXPECT_FALSE(ref_exists(dir / "origin.git", "refs/heads/feature"));
}

// "+topic" is a valid branch name; given to Git as a bare refspec it would force a push of
// "topic". Full reference names keep it itself.
TEST_F(Push, ABranchNameBeginningWithPlusIsNeverAForcedPush) {
  git_out(repo, {"branch", "+topic"});
  auto answer = call("publish_branch",
                     {{"repoPath", repo}, {"remoteName", "origin"}, {"branchName", "+topic"}, {"upstream", nullptr}});
  EXPECT_EQ(answer_text(answer), "ok:\"branch '+topic' set up to track 'origin/+topic'.\"");
  EXPECT_EQ(remote_head("refs/heads/+topic"), first);
  EXPECT_FALSE(ref_exists(dir / "origin.git", "refs/heads/topic"));
}

TEST_F(Push, TagPushSendsOneTagAndReportsADeletedOne) {
  const std::string tagged = commit_files(repo, {{"v.txt", "v\n"}}, "versión");
  // A lightweight tag, so the remote's reference must hold the commit's own id.
  git_out(repo, {"tag", "v1.0"});
  // With a branch of the same name, the short name "v1.0" is ambiguous to Git; the push has to
  // name the tag by its full reference.
  git_out(repo, {"branch", "v1.0"});
  auto pushed = call("push_tag_remote", {{"repoPath", repo}, {"remoteName", "origin"}, {"tagName", "v1.0"}});
  EXPECT_EQ(answer_text(pushed), "ok:\"\"");
  EXPECT_EQ(remote_head("refs/tags/v1.0"), tagged);
  EXPECT_FALSE(ref_exists(dir / "origin.git", "refs/heads/v1.0")) << "the branch of the same name stays home";
  EXPECT_EQ(progress("push-tag"), (std::vector<std::string>{"started/1", "remote:origin:1/1", "finished/1"}));

  // The branch v1.0 remains and so does the tag on origin, so the first row below is answered
  // correctly only if the name is looked up among the local tags.
  git_out(repo, {"tag", "-d", "v1.0"});
  struct Case {
    std::string remote, tag, error;
  };
  // The tag names fail in different ways: blank asks for a name, a leading dash is not valid, and
  // "a..b" breaks Git's rules for reference names.
  const Case cases[] = {
      {"origin", "v1.0", "El tag local «v1.0» ya no existe."},
      {"origin", "-x", "El nombre de la etiqueta no es válido."},
      {"origin", " ", "Escribe un nombre para la etiqueta."},
      {"origin", "a..b", "«a..b» no es un nombre de etiqueta válido."},
      {"-c", "v1.0", "El nombre del remoto no es válido."},
      {"otro", "v1.0", "El remoto «otro» no existe."},
  };
  for (const auto& c : cases) {
    auto answer = call("push_tag_remote", {{"repoPath", repo}, {"remoteName", c.remote}, {"tagName", c.tag}});
    EXPECT_EQ(answer_text(answer), "error:" + c.error) << c.remote << " " << c.tag;
  }
}

// A push that Git's pre-push hook refused, by any command that pushes: the answer says so in a
// sentence, with what the hook wrote on its standard output and on standard error (and Git's
// own line after it) as the detail; the remote stays as it was.
TEST_F(Push, APushThePrePushHookRefusedSaysSoWithWhatTheHookWrote) {
  // Each command below needs something to send: tema and v1 are not on origin yet, viejo is there
  // to be deleted, and main gets a new commit. viejo is pushed before the hook is installed, or
  // the hook would refuse it too.
  git_out(repo, {"branch", "tema"});
  git_out(repo, {"tag", "v1"});
  git_out(repo, {"push", "-q", "origin", "main:refs/heads/viejo"});
  const std::string ahead = commit_files(repo, {{"b.txt", "dos\n"}}, "segundo");
  auto data_dir = app_data_dir();
  ASSERT_TRUE(data_dir) << data_dir.error();
  // force_push_rebase is given a record for this repository and branch, with the commit origin's
  // main is on and the new local tip, so that it gets as far as the hook.
  const auto recorded = rebases::record_rebase_push_state(
      data_dir.value(),
      rebases::RebasePushState{repository_id(repo), repo, "main", "origin/main", first, ahead, 1, 1700000000000});
  ASSERT_TRUE(recorded) << recorded.error();
  // Writes one line to each output stream and exits with a nonzero code, which is what makes Git
  // abandon the push.
  write_file(repo + "/.git/hooks/pre-push",
             "#!/bin/sh\necho 'pre-push: faltan pruebas'\necho 'pre-push: rechazado' >&2\nexit 1\n");
  // Git ignores a hook that is not executable, and the pushes below would then succeed.
  fs::permissions(repo + "/.git/hooks/pre-push", fs::perms::owner_all);
  // Taken once viejo is on origin, as the state each refused command must leave behind.
  const std::string before = refs_of(dir / "origin.git");
  const std::pair<const char*, Json> pushes[] = {
      {"push_repository", {{"repoPath", repo}}},
      {"publish_branch", {{"repoPath", repo}, {"remoteName", "origin"}, {"branchName", "tema"}, {"upstream", nullptr}}},
      {"push_tag_remote", {{"repoPath", repo}, {"remoteName", "origin"}, {"tagName", "v1"}}},
      {"delete_remote_branch", {{"repoPath", repo}, {"remoteName", "origin"}, {"branchName", "viejo"}}},
      {"force_push_rebase", {{"repoPath", repo}}},
  };
  for (const auto& [command, args] : pushes) {
    SCOPED_TRACE(command);
    auto answer = call(command, args);
    ASSERT_FALSE(answer) << answer.value().dump();
    EXPECT_EQ(answer.error(), "El hook pre-push rechazó el Push.");
    // Compared whole: the hook's two lines come first, then Git's closing line, with no line break
    // at the end.
    EXPECT_EQ(
        answer.err().detail,
        "pre-push: faltan pruebas\npre-push: rechazado\nerror: failed to push some refs to '" + origin_url() + "'");
    EXPECT_EQ(answer.err().kind, ErrKind::Git);
    EXPECT_EQ(refs_of(dir / "origin.git"), before);
  }
  // Without the hook, the same push goes through.
  fs::remove(repo + "/.git/hooks/pre-push");
  // The counterpart to the refusals: with nothing changed but the hook, main reaches origin, so
  // the hook alone was stopping it.
  EXPECT_EQ(answer_text(call("push_repository", {{"repoPath", repo}})), "ok:\"\"");
  EXPECT_EQ(remote_head("main"), ahead);
}

class SignedIn final : public ProviderCredentials {
 public:
  CredentialEnvironment fetch_environment(const GitRemote&) override { return std::optional<EnvPairs>{}; }
  CredentialEnvironment push_environment(const std::vector<std::string>& urls) override {
    asked.push_back(urls);
    return std::optional<EnvPairs>(EnvPairs{{"TARNWICK_BITBUCKET_ASKPASS", "1"}});
  }
  std::vector<std::vector<std::string>> asked;
};

TEST_F(Push, ASignedInPushNamesItsTargetAndLeavesSubmodulesAlone) {
  SignedIn provider;
  // Declared after the provider, so it is destroyed first and the provider outlives its
  // installation.
  Installed installed(&provider);
  commit_files(repo, {{"b.txt", "dos\n"}}, "segundo");
  // Records the Git calls it is given. push_repository is called directly, not through the
  // dispatcher, so that this object can be passed in.
  TappedGit git;
  TransferProgress progress(nullptr, repo, "push");
  auto pushed = push_repository(repo, progress, git);
  EXPECT_TRUE(pushed) << pushed.error();
  auto pushes = git.calls_with("push");
  ASSERT_EQ(pushes.size(), 1u);
  // The whole command line is fixed. --no-follow-tags and --recurse-submodules=no override the
  // user's push settings, --end-of-options keeps a remote or refspec from being read as an option,
  // and the refspec gives both sides in full.
  EXPECT_EQ(pushes[0].args,
            (GitArgs{"-c", "submodule.recurse=false", "push", "--no-follow-tags", "--recurse-submodules=no",
                     "--end-of-options", "origin", "refs/heads/main:refs/heads/main"}));
  // The sign-in's pairs, then only the trace that tells a refusing pre-push hook.
  ASSERT_EQ(pushes[0].env.size(), 2u);
  EXPECT_EQ(pushes[0].env[0], (std::pair<std::string, std::string>{"TARNWICK_BITBUCKET_ASKPASS", "1"}));
  EXPECT_EQ(pushes[0].env[1].first, "GIT_TRACE2_EVENT");
  EXPECT_EQ(pushes[0].time_limit, kTransferTimeLimit);
  // Asked once, with a list holding origin's only URL.
  EXPECT_EQ(provider.asked, (std::vector<std::vector<std::string>>{{origin_url()}}));

  // Once a remote has a push URL, Git no longer pushes to its plain URL, so origin's own address
  // is added again as a second one. One unsuitable URL is enough to withhold the sign-in from the
  // whole remote.
  git_out(repo, {"remote", "set-url", "--add", "--push", "origin", "https://a@b@example.com/o/r.git"});
  git_out(repo, {"remote", "set-url", "--add", "--push", "origin", origin_url()});
  EXPECT_TRUE(push_credentials(repo, "origin", system_git()).value() == std::nullopt)
      << "a URL with two @ gets no sign-in";
  // Still the single request from the push above: the URLs were turned down before the provider
  // was asked.
  EXPECT_EQ(provider.asked.size(), 1u);
}

}  // namespace
}  // namespace tw::git
