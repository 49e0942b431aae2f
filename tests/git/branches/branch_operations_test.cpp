/*
 * Runs the operations that create, rename, switch, delete and track branches on real clones, and
 * checks both the message returned and the state Git is left in. BranchRepo supplies the same
 * starting point to each test: a clone on main, with a `dev` branch and a `dev` tag that point to
 * different commits. Where a stored merge or rebase can block an operation, the test writes the
 * record as JSON into a data folder before the call. The last test goes through the app's commands
 * instead, which find that folder through the environment.
 */
#include "git/branches/branch_operations.h"

#include <gtest/gtest.h>

#include "app/headless_app.h"
#include "branch_test_support.h"
#include "core/json.h"
#include "git/operation_files.h"

namespace tw::git {
namespace {

using namespace gittest;

// `--verify` takes a full reference name and does no searching, so a branch and a tag of one name
// are told apart.
bool ref_exists(const std::string& root, const std::string& ref) {
  return git_status(root, {"show-ref", "--verify", "--quiet", ref}) == 0;
}

// `git config --get` exits with 1 for a missing key. The exit code is ignored here, so an absent
// setting comes back as an empty string.
std::string config(const std::string& root, const std::string& key) {
  auto run = run_program(root, platform::find_git_executable(), {"config", "--get", key});
  return trimmed(run.out);
}

std::string current_branch(const std::string& root) { return trimmed(git_out(root, {"branch", "--show-current"})); }

// An empty string stands for success, which lets a table hold the expected outcome of accepted and
// refused calls in one field.
std::string error_of(const Status& s) { return s ? "" : s.error(); }
std::string error_of(const Result<std::string>& s) { return s ? "" : s.error(); }
std::string error_of(const Result<SwitchOutcome>& s) { return s ? "" : s.error(); }

// A clone with origin/feature (one commit past main), a local "dev" one commit ahead of
// main, and a tag "dev" on the first commit.
struct BranchRepo : ClonedRepo {
  std::string first, feature_tip, dev_tip;
  // Leaves the clone on main, and the tests count on that: a refused operation is checked by main
  // still being current, and `dev` can be renamed or deleted because it is not checked out.
  BranchRepo() {
    first = head(root);
    git_out(seed, {"checkout", "-q", "-b", "feature"});
    feature_tip = commit_files(seed, {{"f.txt", "feature\n"}}, "feature work");
    git_out(seed, {"push", "-q", "origin", "feature"});
    git_out(seed, {"checkout", "-q", "main"});
    // Brings in origin/feature but makes no local `feature`; the checkout tests need that branch
    // to be missing at first.
    git_out(root, {"fetch", "-q", "origin"});
    git_out(root, {"checkout", "-q", "-b", "dev"});
    dev_tip = commit_files(root, {{"d.txt", "dev\n"}}, "dev work");
    git_out(root, {"checkout", "-q", "main"});
    // Git resolves a bare `dev` to this tag before the branch, so a start point passed on
    // unqualified would land on the first commit instead of dev_tip.
    git_out(root, {"tag", "dev", first});
  }
};

// All rows share one repository, and created branches stay in it, so a row that expects success
// needs a name no earlier row has used.
TEST(CreateBranch, StartPointsAndTheirChecksInOrder) {
  struct Case {
    std::string name;
    std::optional<std::string> start;
    std::string error;      // empty: created
    std::string at;         // "first", "feature", "dev" when created
    bool upstream = false;  // whether the new branch has one
  };
  // The refusal follows the shape of the start point. `deadbeef00` is all hex digits and is
  // reported as a missing commit, `nothere` has neither hex form nor slash and is reported as a
  // malformed remote branch, and `origin/nothere` is reported as not fetched.
  const Case cases[] = {
      {"at-head", std::nullopt, "", "first"},
      {"canción/ñu", std::nullopt, "", "first"},
      {"from-dev", "dev", "", "dev"},  // the branch, not the tag of the same name
      {"from-remote", "origin/feature", "", "feature", false},
      {"from-hash", "SHORT", "", "feature"},
      {"from-full-hash", "FULL", "", "feature"},
      {"x", "", "Escribe un nombre para la rama."},
      {"x", " dev", "El nombre de la rama no puede comenzar ni terminar con espacios."},
      {"x", "-dev", "El nombre de la rama no puede comenzar con un guion."},
      {"x", "origin/nothere", "La rama remota «origin/nothere» no está disponible. Haz Fetch primero."},
      {"x", "nothere", "La rama remota debe tener el formato remoto/rama."},
      {"x", "deadbeef00", "El commit «deadbeef00» no existe en este repositorio."},
      {"x", "nobody/main", "La rama remota «nobody/main» no está disponible. Haz Fetch primero."},
      {"", std::nullopt, "Escribe un nombre para la rama."},
      {"new ", std::nullopt, "El nombre de la rama no puede comenzar ni terminar con espacios."},
      {"-f", std::nullopt, "El nombre de la rama no puede comenzar con un guion."},
      {"--orphan=x", "dev", "El nombre de la rama no puede comenzar con un guion."},
      {"a..b", std::nullopt, "«a..b» no es un nombre de rama válido."},
      {"dev", std::nullopt, "fatal: a branch named 'dev' already exists"},
  };
  BranchRepo repo;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " from " + c.start.value_or("(none)"));
    std::optional<std::string> start = c.start;
    // The table is built before the repository, when its hashes are not known yet, so these two
    // words are swapped for them here. Nine digits serve as the abbreviated form.
    if (start == "SHORT") start = repo.feature_tip.substr(0, 9);
    if (start == "FULL") start = repo.feature_tip;
    auto created = create_branch(repo.root, c.name, start, system_git());
    EXPECT_EQ(error_of(created), c.error);
    if (!c.error.empty()) {
      // A refused start point or name must not have moved the clone off main.
      EXPECT_EQ(current_branch(repo.root), "main");
      continue;
    }
    EXPECT_EQ(current_branch(repo.root), c.name);
    const std::string& expected = c.at == "first" ? repo.first : c.at == "dev" ? repo.dev_tip : repo.feature_tip;
    EXPECT_EQ(head(repo.root), expected);
    // No row expects an upstream, not even `from-remote`, although Git by default sets one up for
    // a branch started from a remote-tracking branch.
    EXPECT_EQ(config(repo.root, "branch." + c.name + ".remote").empty(), !c.upstream);
    // Back to main, because rows without a start point begin at HEAD and refused rows expect main
    // to be current.
    git_out(repo.root, {"checkout", "-q", "main"});
  }
}

TEST(CreateBranch, AHashIsTakenOnlyForTheCommitItNames) {
  BranchRepo repo;
  // A tag spelled like the start of the feature commit's hash points elsewhere.
  const std::string prefix = repo.feature_tip.substr(0, 10);
  // Git tries a name as a reference before it tries it as an abbreviated hash. A prefix passed
  // straight on would therefore start the branch at the first commit, not at the feature commit it
  // spells.
  git_out(repo.root, {"tag", prefix, repo.first});
  EXPECT_EQ(error_of(create_branch(repo.root, "topic", prefix, system_git())),
            "«" + prefix + "» nombra otra referencia además de un commit.");
  EXPECT_FALSE(ref_exists(repo.root, "refs/heads/topic"));
  // Upper-case digits name the same commit.
  std::string upper = repo.feature_tip.substr(0, 12);
  // Twelve digits, not ten, so the tag made above does not match this spelling and the hash is
  // unambiguous.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_EQ(error_of(create_branch(repo.root, "topic", upper, system_git())), "");
  EXPECT_EQ(head(repo.root), repo.feature_tip);
}

TEST(CreateBranch, ASwitchGitRefusesLeavesNoBranchAndKeepsTheWork) {
  BranchRepo repo;
  // main has no d.txt but dev does, so switching to dev would have to overwrite this untracked
  // file, and Git refuses.
  write_file(repo.root + "/d.txt", "my own untracked work\n");
  auto created = create_branch(repo.root, "topic", std::string("dev"), system_git());
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error(),
            "Git se detuvo para no sobrescribir tu archivo sin seguimiento «d.txt». Mueve ese archivo a otra carpeta o "
            "elimínalo, y vuelve a intentarlo.");
  // The Spanish message replaces Git's, whose own words have to remain readable in the detail.
  EXPECT_NE(created.err().detail.find("would be overwritten"), std::string::npos) << created.err().detail;
  // Creating the branch and switching to it must succeed or fail together; a branch left behind
  // would make a second try fail because the name is taken.
  EXPECT_FALSE(ref_exists(repo.root, "refs/heads/topic"));
  EXPECT_EQ(read_file(repo.root + "/d.txt"), "my own untracked work\n");
}

TEST(RenameBranch, PendingOperationsThenNamesThenGit) {
  BranchRepo repo;
  TempDir data;
  const std::string repo_path = repo.root;
  // Equal names succeed without Git, even for a branch that does not exist.
  EXPECT_EQ(error_of(rename_branch(data.path(), repo_path, repo.root, "ghost", "ghost", system_git())), "");
  EXPECT_EQ(error_of(rename_branch(data.path(), repo_path, repo.root, "ghost", "spirit", system_git())),
            "La rama local «ghost» no existe.");
  EXPECT_EQ(error_of(rename_branch(data.path(), repo_path, repo.root, "dev", "-x", system_git())),
            "El nombre de la rama no puede comenzar con un guion.");
  // No check of its own answers for a taken name: the text is Git's, passed on as it is.
  EXPECT_EQ(error_of(rename_branch(data.path(), repo_path, repo.root, "dev", "main", system_git())),
            "fatal: a branch named 'main' already exists");

  // The upstream setting moves with the branch.
  git_out(repo.root, {"branch", "--set-upstream-to=origin/feature", "dev"});
  // `dev` is also a tag, so the lines below check that the branch moved and the tag stayed.
  ASSERT_EQ(error_of(rename_branch(data.path(), repo_path, repo.root, "dev", "team/dev", system_git())), "");
  EXPECT_TRUE(ref_exists(repo.root, "refs/heads/team/dev"));
  EXPECT_FALSE(ref_exists(repo.root, "refs/heads/dev"));
  EXPECT_TRUE(ref_exists(repo.root, "refs/tags/dev"));
  EXPECT_EQ(config(repo.root, "branch.team/dev.merge"), "refs/heads/feature");

  // A pending merge naming either name blocks; so does any stored rebase of the repository.
  Json merge = {{"operationId", "merge-1-1-0"},
                {"repositoryId", repository_id(repo_path)},
                {"repositoryPath", repo_path},
                {"sourceBranch", "team/dev"},
                {"targetBranch", "main"},
                {"originalWorkspaceBranch", "main"},
                {"startedAt", 1},
                {"status", "failed"},
                {"targetHeadBefore", repo.first},
                {"isolated", true}};
  write_file(data / "merge-operations.json", Json::array({merge}).dump(2));
  // Here the blocked name is the one being renamed; two calls further down it is the new name.
  EXPECT_EQ(error_of(rename_branch(data.path(), repo_path, repo.root, "team/dev", "x", system_git())), kRenameBlocked);
  // The same call shape succeeded for `ghost` above because nothing was stored then. The check for
  // pending operations comes before the shortcut for equal names.
  EXPECT_EQ(error_of(rename_branch(data.path(), repo_path, repo.root, "main", "main", system_git())), kRenameBlocked);
  // `other` does not exist yet, so this also shows that the pending check comes before the one for
  // the branch's existence.
  EXPECT_EQ(error_of(rename_branch(data.path(), repo_path, repo.root, "other", "team/dev", system_git())),
            kRenameBlocked);
  // Another repository's merge does not.
  EXPECT_EQ(error_of(rename_branch(data.path(), repo_path + "/..", repo.root, "x", "x", system_git())), "");
  // A completed merge no longer blocks, even though its record is still in the file.
  merge["status"] = "completed";
  write_file(data / "merge-operations.json", Json::array({merge}).dump(2));
  git_out(repo.root, {"branch", "other"});
  EXPECT_EQ(error_of(rename_branch(data.path(), repo_path, repo.root, "other", "other2", system_git())), "");

  // Names neither branch of the rename and is already completed, yet it must still block: for
  // rebases the record's presence is enough.
  Json rebase = {{"operationId", "rebase-1-1-0"},
                 {"repositoryId", repository_id(repo_path)},
                 {"repositoryPath", repo_path},
                 {"branchToRewrite", "unrelated"},
                 {"baseBranch", "elsewhere"},
                 {"originalWorkspaceBranch", "main"},
                 {"startedAt", 1},
                 {"status", "completed"},
                 {"sourceHeadBefore", "a"},
                 {"baseHeadBefore", "b"},
                 {"isolated", false}};
  write_file(data / "rebase-operations.json", Json::array({rebase}).dump(2));
  EXPECT_EQ(error_of(rename_branch(data.path(), repo_path, repo.root, "other2", "other3", system_git())),
            kRenameBlocked);
  EXPECT_TRUE(ref_exists(repo.root, "refs/heads/other2"));

  // A damaged file is reported, and nothing is renamed.
  write_file(data / "rebase-operations.json", "{");
  std::string damaged = error_of(rename_branch(data.path(), repo_path, repo.root, "other2", "other3", system_git()));
  // rfind from position 0 tests for a prefix. The rest of the message, which tells what is wrong
  // with the file, is left open.
  EXPECT_EQ(damaged.rfind("El estado de rebases pendientes está dañado: ", 0), 0u) << damaged;
  EXPECT_TRUE(ref_exists(repo.root, "refs/heads/other2"));
}

TEST(CheckoutBranch, OnlyExistingLocalBranches) {
  BranchRepo repo;
  struct Case {
    std::string name, error;
  };
  // `-` and `@{-1}` are Git's shorthands for the branch checked out before, which is `dev` after
  // BranchRepo's setup, so passing them on would switch instead of failing. The accepted row comes
  // last because it changes the current branch.
  const Case cases[] = {
      {"feature", "La rama local «feature» no existe."},  // no guessing from origin/feature
      {"Dev", "La rama local «Dev» no existe."},
      {" dev", "El nombre de la rama no puede comenzar ni terminar con espacios."},
      {"-", "El nombre de la rama no puede comenzar con un guion."},
      {"@{-1}", "«@{-1}» no es un nombre de rama válido."},
      {"dev", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(checkout_branch(repo.root, c.name, system_git())), c.error) << c.name;
  EXPECT_EQ(current_branch(repo.root), "dev");
  EXPECT_EQ(head(repo.root), repo.dev_tip);  // the branch, not the tag "dev"
  EXPECT_FALSE(ref_exists(repo.root, "refs/heads/feature"));
}

TEST(CheckoutRemoteBranch, ReusesOrCreatesTheLocalBranch) {
  BranchRepo repo;
  EXPECT_EQ(error_of(checkout_remote_branch(repo.root, "origin", system_git())),
            "La rama remota debe tener el formato remoto/rama.");
  EXPECT_EQ(error_of(checkout_remote_branch(repo.root, "origin/nothere", system_git())),
            "La rama remota «origin/nothere» no está disponible. Haz Fetch primero.");
  // The remote's part of the name is checked as well: a leading dash would otherwise read as an
  // option.
  EXPECT_EQ(error_of(checkout_remote_branch(repo.root, "-origin/feature", system_git())),
            "La rama remota no es válida.");

  // A switch Git refuses (an untracked file in the way) leaves neither a branch nor settings.
  write_file(repo.root + "/f.txt", "mine\n");
  auto refused = checkout_remote_branch(repo.root, "origin/feature", system_git());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "Git se detuvo para no sobrescribir tu archivo sin seguimiento «f.txt». Mueve ese archivo a otra carpeta o "
            "elimínalo, y vuelve a intentarlo.");
  EXPECT_NE(refused.err().detail.find("would be overwritten"), std::string::npos) << refused.err().detail;
  EXPECT_FALSE(ref_exists(repo.root, "refs/heads/feature"));
  // The upstream settings are checked apart from the reference, since they live in the
  // configuration and could outlast a branch that was undone.
  EXPECT_EQ(config(repo.root, "branch.feature.remote"), "");
  EXPECT_EQ(read_file(repo.root + "/f.txt"), "mine\n");
  // The same call is repeated next and can succeed only once this file is out of the way.
  fs::remove(repo.root + "/f.txt");

  auto created = checkout_remote_branch(repo.root, "origin/feature", system_git());
  ASSERT_TRUE(created) << created.error();
  EXPECT_EQ(created.value().output, "branch 'feature' set up to track 'origin/feature'.");
  EXPECT_EQ(created.value().hook_notice, std::nullopt);
  EXPECT_EQ(current_branch(repo.root), "feature");
  EXPECT_EQ(head(repo.root), repo.feature_tip);
  EXPECT_EQ(config(repo.root, "branch.feature.remote"), "origin");
  EXPECT_EQ(config(repo.root, "branch.feature.merge"), "refs/heads/feature");

  // An existing local branch is switched to with its upstream setting left alone.
  git_out(repo.root, {"checkout", "-q", "main"});
  // With the upstream removed, a reuse that set up tracking again would show in the configuration,
  // which must still be empty at the end.
  git_out(repo.root, {"branch", "--unset-upstream", "feature"});
  auto reused = checkout_remote_branch(repo.root, "origin/feature", system_git());
  ASSERT_TRUE(reused) << reused.error();
  EXPECT_EQ(current_branch(repo.root), "feature");
  EXPECT_EQ(config(repo.root, "branch.feature.remote"), "");
}

TEST(DeleteBranch, ChecksInOrderThenGitsSafeDeletion) {
  BranchRepo repo;
  TempDir data;
  const std::string& p = repo.root;
  // `main` is refused for being checked out, before Git is asked to delete anything.
  EXPECT_EQ(error_of(delete_branch(data.path(), p, repo.root, "main", system_git())),
            "Cambia a otra rama antes de eliminar la rama activa.");
  EXPECT_EQ(error_of(delete_branch(data.path(), p, repo.root, "ghost", system_git())),
            "La rama local «ghost» no existe.");
  // Passed on unchecked, `-D` would be Git's option for deleting without the merge check.
  EXPECT_EQ(error_of(delete_branch(data.path(), p, repo.root, "-D", system_git())),
            "El nombre de la rama no puede comenzar con un guion.");
  // The commit on `dev` is in no other branch, so `git branch -d` refuses. The caller gets an
  // explanation of its own, with Git's words kept in the detail.
  auto unmerged = delete_branch(data.path(), p, repo.root, "dev", system_git());
  ASSERT_FALSE(unmerged);
  EXPECT_EQ(unmerged.error(),
            "La rama «dev» tiene commits que no están integrados en otra rama; Git no la eliminó para no perderlos.");
  EXPECT_NE(unmerged.err().detail.find("not fully merged"), std::string::npos) << unmerged.err().detail;
  EXPECT_TRUE(ref_exists(repo.root, "refs/heads/dev"));

  // Points at main's commit, so Git's safe deletion has no objection and just the stored merge can
  // stop it.
  git_out(repo.root, {"branch", "merged"});
  Json merge = {{"operationId", "merge-1-1-0"},
                {"repositoryId", repository_id(p)},
                {"repositoryPath", p},
                {"sourceBranch", "merged"},
                {"targetBranch", "main"},
                {"originalWorkspaceBranch", "main"},
                {"startedAt", 1},
                {"status", "conflicted"},
                {"targetHeadBefore", "x"},
                {"isolated", true}};
  write_file(data / "merge-operations.json", Json::array({merge}).dump(2));
  EXPECT_EQ(error_of(delete_branch(data.path(), p, repo.root, "merged", system_git())), kDeleteBlocked);
  // Stored rebases are not consulted.
  write_file(data / "merge-operations.json", "[]");
  // Text that does not parse would make a rename fail, so a deletion that succeeds shows the file
  // was not read.
  write_file(data / "rebase-operations.json", "not json");
  EXPECT_EQ(error_of(delete_branch(data.path(), p, repo.root, "merged", system_git())), "");
  EXPECT_FALSE(ref_exists(repo.root, "refs/heads/merged"));
}

TEST(SetBranchUpstream, UpstreamCheckedBeforeTheLocalBranch) {
  BranchRepo repo;
  // Both names are wrong here, and the upstream's message wins; the next call has a good upstream
  // and gets to the local branch.
  EXPECT_EQ(error_of(set_branch_upstream(repo.root, "ghost", "origin/nothere", system_git())),
            "La rama remota «origin/nothere» no está disponible. Haz Fetch primero.");
  EXPECT_EQ(error_of(set_branch_upstream(repo.root, "ghost", "origin/feature", system_git())),
            "La rama local «ghost» no existe.");
  // Taken as an option, this would remove an upstream instead of naming a branch.
  EXPECT_EQ(error_of(set_branch_upstream(repo.root, "--unset-upstream", "origin/feature", system_git())),
            "El nombre de la rama no puede comenzar con un guion.");
  auto set = set_branch_upstream(repo.root, "dev", "origin/feature", system_git());
  ASSERT_TRUE(set) << set.error();
  EXPECT_EQ(set.value(), "branch 'dev' set up to track 'origin/feature'.");
  EXPECT_EQ(config(repo.root, "branch.dev.remote"), "origin");
  // The setting holds the branch's name as the remote knows it, refs/heads/feature, not the
  // clone's origin/feature.
  EXPECT_EQ(config(repo.root, "branch.dev.merge"), "refs/heads/feature");
}

TEST(DeleteRemoteBranch, UnknownRemoteRefusedBeforeAnyNetwork) {
  BranchRepo repo;
  struct Case {
    std::string remote, branch, error;
  };
  const Case cases[] = {
      {"upstream", "feature", "El remoto «upstream» no existe."},
      {"--receive-pack=touch", "feature", "El nombre del remoto no es válido."},
      {"origin", "--force", "El nombre de la rama no puede comenzar con un guion."},
      {"origin ", "feature", "El nombre del remoto no es válido."},
      {"", "feature", "Escribe un nombre para el remoto."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(error_of(delete_remote_branch(repo.root, c.remote, c.branch, system_git())), c.error)
        << c.remote << c.branch;
  // None of the refused calls may have reached the remote, so the branch is still there for the
  // real deletion below.
  EXPECT_TRUE(ref_exists(repo.remote, "refs/heads/feature"));

  // A tag of the same name on the remote is not touched.
  git_out(repo.seed, {"push", "-q", "origin", "main:refs/tags/feature"});
  // The remote now has a branch and a tag called `feature`, which makes the bare name ambiguous;
  // the deletion must take the branch alone.
  auto deleted = delete_remote_branch(repo.root, "origin", "feature", system_git());
  ASSERT_TRUE(deleted) << deleted.error();
  EXPECT_FALSE(ref_exists(repo.remote, "refs/heads/feature"));
  EXPECT_TRUE(ref_exists(repo.remote, "refs/tags/feature"));
  // The clone's own remote-tracking reference goes with the branch, without a separate prune.
  EXPECT_FALSE(ref_exists(repo.root, "refs/remotes/origin/feature"));
}

TEST(BranchCommands, RowsReachTheBodiesWithTheDataFolder) {
  BranchRepo repo;
  TempDir home;
  const char* old = ::getenv("XDG_DATA_HOME");
  // Copied into a string because the pointer from getenv may stop being valid once setenv changes
  // the variable.
  std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  Json merge = {{"operationId", "merge-1-1-0"},
                {"repositoryId", repository_id(repo.root)},
                {"repositoryPath", repo.root},
                {"sourceBranch", "dev"},
                {"targetBranch", "main"},
                {"originalWorkspaceBranch", "main"},
                {"startedAt", 1},
                {"status", "conflicted"},
                {"targetHeadBefore", "x"},
                {"isolated", true}};
  // The commands below are given no data folder, so a blocked result proves they looked in the
  // app's folder under XDG_DATA_HOME.
  write_file(home / "com.mosslantern.app/merge-operations.json", Json::array({merge}).dump(2));
  // Started after the variable is set and the record written, so it can find both whether it reads
  // them at the start or at the call.
  HeadlessApp app;
  auto rename = app.call("rename_branch", Json{{"repoPath", repo.root}, {"currentName", "dev"}, {"newName", "x"}});
  auto remove = app.call("delete_branch", Json{{"repoPath", repo.root}, {"name", "dev"}});
  // A null start point means HEAD. The stored merge blocks renaming and deleting but not this
  // call, and the upstream call further down needs the `topic` it creates.
  auto create = app.call("create_branch", Json{{"repoPath", repo.root}, {"name", "topic"}, {"startPoint", nullptr}});
  auto checkout = app.call("checkout_remote_branch", Json{{"repoPath", repo.root}, {"remoteBranch", "origin/feature"}});
  auto upstream = app.call("set_branch_upstream",
                           Json{{"repoPath", repo.root}, {"branchName", "topic"}, {"upstream", "origin/main"}});
  // Put back before the first ASSERT, since a failing one leaves the test at once and the changed
  // variable would carry over to other tests in the process.
  if (saved)
    ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
  else
    ::unsetenv("XDG_DATA_HOME");
  ASSERT_FALSE(rename);
  EXPECT_EQ(rename.error(), kRenameBlocked);
  ASSERT_FALSE(remove);
  EXPECT_EQ(remove.error(), kDeleteBlocked);
  ASSERT_TRUE(create) << create.error();
  // Creating a branch has nothing to report, so success is a JSON null, while checkout and
  // upstream return Git's text.
  EXPECT_TRUE(create.value().is_null());
  ASSERT_TRUE(checkout) << checkout.error();
  EXPECT_EQ(checkout.value(), "branch 'feature' set up to track 'origin/feature'.");
  ASSERT_TRUE(upstream) << upstream.error();
  EXPECT_EQ(upstream.value(), "branch 'topic' set up to track 'origin/main'.");
}

}  // namespace
}  // namespace tw::git
