// A remote that is the repository itself, under every address form Git's local transport
// opens, is never written by any command that pushes: the push, the publish (with and without
// an upstream), the deletion of a remote branch, the force push after a rebase and the tag
// push are refused before Git runs, each saying that the remote is this repository, and every
// reference and branch setting of the repository stays as it was. Another repository reached
// the same ways is still written.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <functional>
#include <iostream>

#include "../working_tree/working_tree_support.h"
#include "git/operation_files.h"
#include "git/rebase_operations/rebase_store.h"

namespace tw::git {
namespace {

using namespace wttest;

// Every command says the same: the remote is this repository, whether the branch has an upstream
// there, is being published or has had its history rewritten.
constexpr const char* kOwnRepository = "El remoto «self» es este mismo repositorio.";

// A folder of our own inside the user's home folder as the user database names it (for the
// "~user/" form), removed afterwards; empty when that home cannot hold one.
class FolderInUserHome {
 public:
  FolderInUserHome() {
    const passwd* entry = ::getpwuid(::getuid());
    if (entry == nullptr || entry->pw_dir == nullptr) return;
    user_ = entry->pw_name;
    std::string pattern = std::string(entry->pw_dir) + "/.tarnwick-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    relative_ = path_.substr(std::string(entry->pw_dir).size());
  }
  ~FolderInUserHome() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  FolderInUserHome(const FolderInUserHome&) = delete;
  FolderInUserHome& operator=(const FolderInUserHome&) = delete;
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  // "~user/<folder>".
  std::string address() const { return "~" + user_ + relative_; }

 private:
  std::string user_, path_, relative_;
};

// "repo": main at `first`; "base" at `first`; "keep" with a commit found nowhere else; "topic"
// with a commit of its own; "trabajo" checked out, one commit ahead of "base" and tracking
// "self/base"; the tag "v1". The remote "self" has the tracking references a fetch from the
// repository itself would give ("self/base", "self/keep"). The home folder is the folder that
// holds "repo", so "~/repo" is the repository.
class OwnRepository : public WorkingTreeTest {
 protected:
  void SetUp() override {
    WorkingTreeTest::SetUp();
    env.set("HOME", dir.path());
    env.set("XDG_DATA_HOME", dir / "data");
    init_with_identity(repo);
    first = commit_files(repo, {{"a.txt", "uno\n"}}, "primero");
    git_out(repo, {"branch", "base"});
    git_out(repo, {"checkout", "-q", "-b", "keep"});
    kept = commit_files(repo, {{"k.txt", "solo aquí\n"}}, "solo aquí");
    git_out(repo, {"checkout", "-q", "-b", "topic", "main"});
    commit_files(repo, {{"t.txt", "tema\n"}}, "tema");
    git_out(repo, {"checkout", "-q", "-b", "trabajo", "main"});
    work = commit_files(repo, {{"w.txt", "trabajo\n"}}, "trabajo");
    git_out(repo, {"tag", "v1", first});
    git_out(repo, {"remote", "add", "self", repo});
    git_out(repo, {"update-ref", "refs/remotes/self/base", first});
    git_out(repo, {"update-ref", "refs/remotes/self/keep", kept});
    git_out(repo, {"branch", "--set-upstream-to=self/base"});
    git_out(repo, {"worktree", "add", "-q", dir / "linked", "-b", "linked", first});
    fs::create_directory_symlink(repo, dir / "enlace");
    fs::create_directory_symlink(repo, dir / "alias.git");
    fs::create_directory_symlink(repo, dir / "blanco ");
    fs::create_directory_symlink(repo, repo + "/ yo");
    // Git folders of their own whose references are this repository's: the reference folders,
    // the branch and tag folders, or a folder below them, are links into it.
    const std::string git_dir = repo + "/.git";
    fake_git_folder("falso", {{"refs", git_dir + "/refs"}, {"objects", git_dir + "/objects"}});
    fake_git_folder("ramas", {{"refs/heads", git_dir + "/refs/heads"},
                              {"refs/tags", git_dir + "/refs/tags"},
                              {"objects", git_dir + "/objects"}});
    fake_git_folder("carpeta", {{"refs/heads/equipo", git_dir + "/refs/heads"}, {"objects", git_dir + "/objects"}});
    git_out(dir.path(), {"init", "-q", "--bare", "otro.git"});
  }

  // A Git folder "<name>" beside the repository with a HEAD and the given links (path in the
  // folder, target); the other folders Git needs are its own.
  void fake_git_folder(const std::string& name, const std::vector<std::pair<std::string, std::string>>& links) {
    const std::string folder = dir / name;
    fs::create_directories(folder + "/refs/heads");
    fs::create_directories(folder + "/refs/tags");
    write_file(folder + "/HEAD", "ref: refs/heads/main\n");
    for (const auto& [path, target] : links) {
      fs::remove_all(folder + "/" + path);
      fs::create_directory_symlink(target, folder + "/" + path);
    }
  }

  // The address keys of "self": its URL (and push URL), with the rewriting rules they need.
  void point_self_at(const std::vector<std::pair<std::string, std::string>>& keys) {
    for (const char* key : {"remote.self.url", "remote.self.pushurl"}) git_status(repo, {"config", "--unset-all", key});
    git_status(repo, {"config", "--remove-section", "url." + dir.path() + "/"});
    for (const auto& [key, value] : keys) git_out(repo, {"config", key, value});
  }

  // Everything a push into the repository would change: its references with their commits,
  // its branch settings, and the reflogs of the branches it could move.
  std::string state() {
    return git_out(repo, {"for-each-ref", "--format=%(refname) %(objectname)"}) +
           git_out(repo, {"config", "--get-regexp", "^branch\\."}) +
           git_out(repo, {"reflog", "show", "--format=%H %gs", "refs/heads/base"}) +
           git_out(repo, {"reflog", "show", "--format=%H %gs", "refs/heads/keep"});
  }

  // The state a rebase of "trabajo" leaves for the force push: recorded against "self/base".
  void record_rewritten_trabajo() {
    rebases::RebasePushState recorded;
    recorded.repository_id = repository_id(repo);
    recorded.repository_path = repo;
    recorded.branch = "trabajo";
    recorded.upstream = "self/base";
    recorded.remote_head_before = first;
    recorded.local_head_after = work;
    recorded.rewritten_commits = 1;
    recorded.recorded_at = 1700000000000;
    auto stored = rebases::record_rebase_push_state(dir / "data/com.mosslantern.app", recorded);
    ASSERT_TRUE(stored) << stored.error();
  }

  std::string first, kept, work;
};

struct Command {
  const char* name;
  const char* command;
  std::function<Json(const std::string& repo)> args;
};

std::vector<Command> writing_commands() {
  return {
      {"push", "push_repository",
       [](const std::string& r) {
         return Json{{"repoPath", r}};
       }},
      {"publish to an upstream", "publish_branch",
       [](const std::string& r) {
         return Json{{"repoPath", r}, {"remoteName", "self"}, {"branchName", "topic"}, {"upstream", "self/base"}};
       }},
      {"publish with upstream set", "publish_branch",
       [](const std::string& r) {
         return Json{{"repoPath", r}, {"remoteName", "self"}, {"branchName", "topic"}, {"upstream", nullptr}};
       }},
      {"delete a remote branch", "delete_remote_branch",
       [](const std::string& r) {
         return Json{{"repoPath", r}, {"remoteName", "self"}, {"branchName", "keep"}};
       }},
      {"force push after a rebase", "force_push_rebase",
       [](const std::string& r) {
         return Json{{"repoPath", r}};
       }},
      {"push a tag", "push_tag_remote",
       [](const std::string& r) {
         return Json{{"repoPath", r}, {"remoteName", "self"}, {"tagName", "v1"}};
       }},
  };
}

TEST_F(OwnRepository, NoCommandWritesIntoTheRepositoryThroughAnyAddressOfIt) {
  FolderInUserHome user_home;
  if (user_home.ok()) fs::create_directory_symlink(repo, user_home.path() + "/repo");
  const std::string home = dir.path();
  struct Form {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
  };
  std::vector<Form> forms = {
      {"its folder", {{"remote.self.url", repo}}},
      {"its folder with trailing slashes", {{"remote.self.url", repo + "//"}}},
      {"a path with dot segments", {{"remote.self.url", home + "/./repo/../repo"}}},
      {"its .git folder", {{"remote.self.url", repo + "/.git/"}}},
      {"a relative path", {{"remote.self.url", "."}}},
      {"a path relative to its parent", {{"remote.self.url", "../repo"}}},
      {"the home folder", {{"remote.self.url", "~/repo"}}},
      {"the home folder, its .git", {{"remote.self.url", "~/repo/.git"}}},
      {"a file URL", {{"remote.self.url", "file://" + repo}}},
      {"a file URL with a host", {{"remote.self.url", "file://localhost" + repo + "/"}}},
      {"a file URL with escapes", {{"remote.self.url", "file://%2F" + repo.substr(1, repo.size() - 2) + "%6F"}}},
      {"a link to it", {{"remote.self.url", home + "/enlace"}}},
      {"a name Git completes with .git", {{"remote.self.url", home + "/alias"}}},
      {"a linked worktree", {{"remote.self.url", home + "/linked"}}},
      {"a linked worktree's .git file", {{"remote.self.url", home + "/linked/.git"}}},
      {"a rewritten address", {{"remote.self.url", "mine:repo"}, {"url." + home + "/.pushInsteadOf", "mine:"}}},
      {"its push URL only", {{"remote.self.url", home + "/otro.git"}, {"remote.self.pushurl", "~/repo"}}},
      {"a link whose name ends with a blank", {{"remote.self.url", home + "/blanco "}}},
      {"a relative path beginning with a blank", {{"remote.self.url", " yo"}}},
      {"a push URL ending with a blank",
       {{"remote.self.url", home + "/otro.git"}, {"remote.self.pushurl", home + "/blanco "}}},
      {"a Git folder whose refs and objects are links into it", {{"remote.self.url", home + "/falso"}}},
      {"a Git folder whose branch and tag folders are links into it", {{"remote.self.url", home + "/ramas"}}},
      {"a Git folder with a branch folder linked into it", {{"remote.self.url", home + "/carpeta"}}},
  };
  if (user_home.ok())
    forms.push_back({"a user's home folder", {{"remote.self.url", user_home.address() + "/repo"}}});
  else
    std::cout << "[ note ] the \"~user/\" form is left out: no folder could be made in the user's home folder\n";
  record_rewritten_trabajo();
  const std::string before = state();
  for (const Form& form : forms) {
    point_self_at(form.keys);
    for (const Command& command : writing_commands()) {
      SCOPED_TRACE(form.name + " / " + command.name);
      auto answer = app.call(command.command, command.args(repo));
      ASSERT_FALSE(answer) << answer.value().dump();
      EXPECT_EQ(answer.error(), kOwnRepository);
      EXPECT_EQ(answer.err().kind, ErrKind::Validation);
      EXPECT_EQ(state(), before);
    }
  }
  EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "refs/heads/keep"})), kept);
  EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "refs/heads/base"})), first);
}

// The same commands through the same address forms reach another repository: "~/otro.git",
// a link to it, a file URL. So does a repository kept inside this one's Git folder (as a
// submodule's is): its references live in its own folder.
TEST_F(OwnRepository, AnotherRepositoryReachedTheSameWaysIsStillWritten) {
  fs::create_directory_symlink(dir / "otro.git", dir / "otro-enlace");
  const std::string other = dir / "otro.git";
  const std::string kept_inside = repo + "/.git/modules/lib";
  git_out(repo, {"init", "-q", "--bare", kept_inside});
  const std::pair<std::string, std::string> targets[] = {{"~/otro.git", other},
                                                         {dir / "otro-enlace", other},
                                                         {"file://" + other, other},
                                                         {"~/otro", other},
                                                         {kept_inside, kept_inside}};
  for (const auto& [address, target] : targets) {
    SCOPED_TRACE(address);
    git_status(target, {"update-ref", "-d", "refs/heads/topic"});
    git_status(target, {"update-ref", "-d", "refs/tags/v1"});
    git_out(repo, {"push", "-q", target, "refs/heads/keep:refs/heads/keep"});
    point_self_at({{"remote.self.url", address}});
    auto published =
        app.call("publish_branch",
                 Json{{"repoPath", repo}, {"remoteName", "self"}, {"branchName", "topic"}, {"upstream", nullptr}});
    ASSERT_TRUE(published) << published.error();
    EXPECT_EQ(trimmed(git_out(target, {"rev-parse", "refs/heads/topic"})),
              trimmed(git_out(repo, {"rev-parse", "refs/heads/topic"})));
    auto tagged = app.call("push_tag_remote", Json{{"repoPath", repo}, {"remoteName", "self"}, {"tagName", "v1"}});
    ASSERT_TRUE(tagged) << tagged.error();
    EXPECT_EQ(trimmed(git_out(target, {"rev-parse", "refs/tags/v1"})), first);
    auto deleted =
        app.call("delete_remote_branch", Json{{"repoPath", repo}, {"remoteName", "self"}, {"branchName", "keep"}});
    ASSERT_TRUE(deleted) << deleted.error();
    EXPECT_NE(git_status(target, {"rev-parse", "--verify", "-q", "refs/heads/keep"}), 0);
    EXPECT_EQ(trimmed(git_out(repo, {"rev-parse", "refs/heads/keep"})), kept);
  }
}

}  // namespace
}  // namespace tw::git
