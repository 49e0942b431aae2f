// Every push sends exactly what it names, whatever the user's global settings say:
// push.default=matching or current, remote.<r>.push and push.followTags never widen the push
// of the current branch, a publish, a remote branch's deletion or a tag push. Each case
// checks every reference the bare remote holds afterwards.
#include "git/remotes/push.h"
#include "git/remotes/push_destination.h"
#include "remote_test_support.h"

namespace tw::git {
namespace {

using namespace remotestest;

// One row of the settings table. GoogleTest runs each PushScope test once per row, and SetUp hands
// the row's text to HostileSettings.
struct Hostility {
  const char* name;
  const char* settings;  // global configuration text beside the binary's hostile settings
};

// Supplies the last part of each test's name, as in
// Settings/PushScope.ATagPushSendsThatTagAlone/Matching, so a row's name must be unique and hold
// only ASCII letters, digits or underscores.
std::string name_of(const ::testing::TestParamInfo<Hostility>& info) { return info.param.name; }
// GoogleTest finds this through argument-dependent lookup when it prints a parameter; without it a
// failing row would be shown as the raw bytes of two pointers.
void PrintTo(const Hostility& hostility, std::ostream* out) { *out << hostility.name; }

// The first row adds nothing and is the baseline; the others widen or redirect a push that leaves
// Git something to choose. Under matching, a bare push from trabajo would also send wip, which
// exists on both sides. Under the mapping row, a push naming just nueva would land on
// refs/heads/theirs/nueva, since Git consults remote.origin.push for a refspec without a
// destination.
const Hostility kHostile[] = {
    {"Defaults", ""},
    {"Matching", "[push]\n\tdefault = matching\n"},
    {"Current", "[push]\n\tdefault = current\n\tautoSetupRemote = true\n"},
    {"FollowTags", "[push]\n\tfollowTags = true\n"},
    {"RemotePushRefspec",
     "[remote \"origin\"]\n\tpush = refs/heads/*:refs/heads/*\n\tpush = refs/tags/*:refs/tags/*\n"},
    {"RemotePushMapping", "[remote \"origin\"]\n\tpush = refs/heads/*:refs/heads/theirs/*\n"},
    {"All",
     "[push]\n\tdefault = matching\n\tfollowTags = true\n\tautoSetupRemote = true\n"
     "[remote \"origin\"]\n\tpush = refs/heads/*:refs/heads/*\n"},
};

// The repository: "trabajo" checked out and tracking origin/main (another name), one new
// commit carrying an annotated tag "v1"; "wip" tracking origin/wip with a commit of its own
// not pushed; a lightweight tag "ligero" on the first commit.
class PushScope : public RemoteRepo, public ::testing::WithParamInterface<Hostility> {
 protected:
  // The order matters: origin needs a wip branch, and the fetch has to bring origin/wip here,
  // before a local branch can track it.
  void SetUp() override {
    RemoteRepo::SetUp();
    git_out(repo, {"push", "-q", "origin", "main:wip"});
    git_out(repo, {"fetch", "-q", "origin"});
    git_out(repo, {"branch", "--track", "wip", "origin/wip"});
    git_out(repo, {"checkout", "-q", "wip"});
    // Leaves wip one commit ahead of origin/wip, so a push that takes it along shows up as a moved
    // refs/heads/wip on the remote.
    wip = commit_files(repo, {{"wip.txt", "a medias\n"}}, "en curso");
    // Starts at origin/main rather than at wip, so wip's commit is not part of this branch's
    // history.
    git_out(repo, {"checkout", "-q", "-b", "trabajo", "--track", "origin/main"});
    work = commit_files(repo, {{"t.txt", "listo\n"}}, "listo");
    // push.followTags sends annotated tags reachable from the pushed commits, so v1 must be
    // annotated and sit on the new commit to be a candidate.
    git_out(repo, {"tag", "-a", "-m", "versión", "v1"});
    git_out(repo, {"tag", "ligero", first});
    before = refs_of(origin());
    // Comes last so that the commands above build the repository without the row's settings.
    settings.emplace(dir.path(), GetParam().settings);
  }
  void TearDown() override { settings.reset(); }

  std::string origin() const { return dir / "origin.git"; }

  std::string wip, work, before;
  // Optional because the settings must start in the middle of SetUp, not when the fixture is
  // constructed.
  std::optional<HostileSettings> settings;
};

// The refs are compared as one string, a "name id" line for each, so an extra, missing or moved
// reference fails the test. Here the remote's main takes trabajo's commit, no refs/heads/trabajo
// appears, and wip stays on the first commit although the local wip is ahead.
TEST_P(PushScope, PushSendsTheCurrentBranchToItsUpstreamAndNothingElse) {
  auto answer = call("push_repository", {{"repoPath", repo}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(refs_of(origin()), "refs/heads/main " + work + "\nrefs/heads/wip " + first + "\n")
      << "wip, trabajo and the tags stay home";
  EXPECT_EQ(progress("push"), (std::vector<std::string>{"started/1", "remote:origin:1/1", "finished/1"}));
}

// The same name on both sides, so that Git's own choice would push it too: the annotated
// tag on the new commit stays home all the same.
TEST_P(PushScope, PushUnderTheSameNameSendsNoTagAlong) {
  git_out(repo, {"checkout", "-q", "main"});
  const std::string mine = commit_files(repo, {{"m.txt", "mío\n"}}, "mío");
  // v2 is the tag at risk here: v1 sits on trabajo's commit, which main does not contain.
  git_out(repo, {"tag", "-a", "-m", "en main", "v2"});
  auto answer = call("push_repository", {{"repoPath", repo}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(refs_of(origin()), "refs/heads/main " + mine + "\nrefs/heads/wip " + first + "\n");
}

// nueva grows from trabajo, so its history holds both v1 and v2 and followTags would send the two.
// The remote's main must stay on the first commit even though trabajo's work arrives as part of
// nueva.
TEST_P(PushScope, PublishSendsThePublishedBranchAlone) {
  git_out(repo, {"checkout", "-q", "-b", "nueva"});
  const std::string fresh = commit_files(repo, {{"n.txt", "nueva\n"}}, "nueva");
  git_out(repo, {"tag", "-a", "-m", "otra", "v2"});
  auto answer = call("publish_branch",
                     {{"repoPath", repo}, {"remoteName", "origin"}, {"branchName", "nueva"}, {"upstream", nullptr}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(refs_of(origin()),
            "refs/heads/main " + first + "\nrefs/heads/nueva " + fresh + "\nrefs/heads/wip " + first + "\n");
}

// Git would follow tags whose commits the remote already has even on a deletion.
TEST_P(PushScope, DeletingARemoteBranchDeletesItAlone) {
  // Neither existing tag would do: v1's commit is not on the remote, and ligero is lightweight. v0
  // is annotated and sits on a commit the remote has.
  git_out(repo, {"tag", "-a", "-m", "en main", "v0", first});
  auto answer = call("delete_remote_branch", {{"repoPath", repo}, {"remoteName", "origin"}, {"branchName", "wip"}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(refs_of(origin()), "refs/heads/main " + first + "\n");
}

TEST_P(PushScope, ATagPushSendsThatTagAlone) {
  git_out(repo, {"tag", "-a", "-m", "gemela", "v1-gemela"});
  auto answer = call("push_tag_remote", {{"repoPath", repo}, {"remoteName", "origin"}, {"tagName", "v1"}});
  ASSERT_TRUE(answer) << answer.error();
  // For an annotated tag this is the id of the tag object, not of the commit it points to, and
  // that is what the remote's reference must hold.
  const std::string tag = trimmed(git_out(repo, {"rev-parse", "refs/tags/v1"}));
  EXPECT_EQ(refs_of(origin()),
            "refs/heads/main " + first + "\nrefs/heads/wip " + first + "\nrefs/tags/v1 " + tag + "\n")
      << "the tag on the same commit stays home";
}

// Five tests times seven rows gives 35 runs.
INSTANTIATE_TEST_SUITE_P(Settings, PushScope, ::testing::ValuesIn(kHostile), name_of);

class PushDestinations : public RemoteRepo {};

// The push remote is the branch's pushRemote, else remote.pushDefault, else the upstream's remote.
// If it is the upstream's remote, the branch goes to the upstream's name; otherwise it goes to its
// own name.
TEST_F(PushDestinations, TheUpstreamOnItsRemoteElseTheOwnNameOnThePushRemote) {
  // The same URL as origin is enough, since the table below only works out destinations and pushes
  // nothing.
  git_out(repo, {"remote", "add", "backup", origin_url()});
  git_out(repo, {"checkout", "-q", "-b", "trabajo", "--track", "origin/main"});
  struct Case {
    std::vector<std::pair<std::string, std::string>> keys;  // set after the upstream's keys are unset
    std::string expected;                                   // "remote refspec" or "error:..."
  };
  const std::string upstream = "origin refs/heads/trabajo:refs/heads/main";
  const std::string own = "backup refs/heads/trabajo:refs/heads/trabajo";
  // Some less obvious rows: a short merge value, "main", is completed to refs/heads/main; an empty
  // pushDefault counts as unset; "." is no remote to push to, yet a branch tracking a local one
  // may still go to a pushRemote; and a pushDefault alone does not replace a missing upstream.
  const Case cases[] = {
      {{{"branch.trabajo.remote", "origin"}, {"branch.trabajo.merge", "refs/heads/main"}}, upstream},
      {{{"branch.trabajo.remote", "origin"}, {"branch.trabajo.merge", "main"}}, upstream},
      {{{"branch.trabajo.remote", "origin"},
        {"branch.trabajo.merge", "refs/heads/main"},
        {"remote.pushDefault", "backup"}},
       own},
      {{{"branch.trabajo.remote", "origin"},
        {"branch.trabajo.merge", "refs/heads/main"},
        {"branch.trabajo.pushRemote", "backup"},
        {"remote.pushDefault", "origin"}},
       own},
      {{{"branch.trabajo.remote", "origin"},
        {"branch.trabajo.merge", "refs/heads/main"},
        {"branch.trabajo.pushRemote", "origin"},
        {"remote.pushDefault", "backup"}},
       upstream},
      {{{"branch.trabajo.remote", "origin"}, {"branch.trabajo.merge", "refs/heads/main"}, {"remote.pushDefault", ""}},
       upstream},
      {{{"branch.trabajo.remote", "."}, {"branch.trabajo.merge", "refs/heads/main"}},
       "error:La rama «trabajo» no tiene upstream. Publícala para enviarla a un remoto."},
      {{{"branch.trabajo.remote", "origin"}, {"branch.trabajo.merge", "refs/heads/main"}, {"remote.pushDefault", "."}},
       "error:La rama «trabajo» no tiene upstream. Publícala para enviarla a un remoto."},
      {{{"branch.trabajo.remote", "."},
        {"branch.trabajo.merge", "refs/heads/main"},
        {"branch.trabajo.pushRemote", "backup"}},
       own},
      {{{"branch.trabajo.remote", "origin"}, {"branch.trabajo.merge", "refs/heads/main"}, {"remote.pushDefault", "-x"}},
       "error:El nombre del remoto no es válido."},
      {{{"branch.trabajo.remote", "origin"}, {"branch.trabajo.merge", "refs/tags/v1"}},
       "error:El upstream de la rama «trabajo» no es una rama remota válida."},
      {{{"branch.trabajo.remote", "origin"}},
       "error:La rama «trabajo» no tiene upstream. Publícala para enviarla a un remoto."},
      {{{"remote.pushDefault", "backup"}},
       "error:La rama «trabajo» no tiene upstream. Publícala para enviarla a un remoto."},
  };
  for (const auto& c : cases) {
    // Clears the previous row's keys and, the first time, those that --track wrote. The exit code
    // is ignored because git config fails when a key is not set.
    for (const char* key :
         {"branch.trabajo.remote", "branch.trabajo.merge", "branch.trabajo.pushRemote", "remote.pushDefault"})
      git_status(repo, {"config", "--unset-all", key});
    for (const auto& [key, value] : c.keys) git_out(repo, {"config", key, value});
    auto to = current_push_destination(repo, system_git());
    // Folds both outcomes into one string, so a destination where an error was expected fails with
    // a readable difference.
    std::string got = to ? to.value().remote + " " + to.value().refspec : "error:" + to.error();
    EXPECT_EQ(got, c.expected) << c.keys.size() << " " << c.keys.back().first << "=" << c.keys.back().second;
  }
  git_out(repo, {"checkout", "-q", "--detach"});
  EXPECT_EQ(answer_text(call("push_repository", {{"repoPath", repo}})),
            "error:Necesitas estar en una rama activa para hacer Push.");
}

// A fork set-up: pulled from origin, pushed to backup. The branch goes to its own name on
// backup; origin, where its upstream lives, is left alone.
TEST_F(PushDestinations, ATriangularPushGoesToTheOwnNameOnThePushRemote) {
  git_out(dir.path(), {"clone", "-q", "--bare", dir / "origin.git", "backup.git"});
  git_out(repo, {"remote", "add", "backup", "file://" + (dir / "backup.git")});
  git_out(repo, {"checkout", "-q", "-b", "trabajo", "--track", "origin/main"});
  // Overrides the remote for pushing alone; the upstream stays origin/main.
  git_out(repo, {"config", "branch.trabajo.pushRemote", "backup"});
  const std::string work = commit_files(repo, {{"t.txt", "listo\n"}}, "listo");
  HostileSettings settings(dir.path(), "[push]\n\tdefault = matching\n\tfollowTags = true\n");
  auto answer = call("push_repository", {{"repoPath", repo}});
  ASSERT_TRUE(answer) << answer.error();
  // backup was cloned with main on the first commit, so trabajo is the single addition.
  EXPECT_EQ(refs_of(dir / "backup.git"), "refs/heads/main " + first + "\nrefs/heads/trabajo " + work + "\n");
  EXPECT_EQ(refs_of(dir / "origin.git"), "refs/heads/main " + first + "\n");
  EXPECT_EQ(progress("push"), (std::vector<std::string>{"started/1", "remote:backup:1/1", "finished/1"}));
}

}  // namespace
}  // namespace tw::git
