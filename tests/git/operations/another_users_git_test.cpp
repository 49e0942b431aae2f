// A user without privileges ("nobody") with a repository of their own, while root runs a Git
// that writes: root's processes keep their working folder and open files from other users, so
// only their command line tells where they work. A Git of root at work in another folder never
// makes the user's ways out wait; one whose command line names the user's repository does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../../support/eventually.h"
#include "../git_test_support.h"
#include "core/json.h"

extern char** environ;

namespace tw::gittest {
namespace {

// A writing Git of root that waits on its standard input until released.
class RootGit {
 public:
  explicit RootGit(std::vector<std::string> args) {
    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    args.insert(args.begin(), platform::find_git_executable());
    std::vector<char*> argv;
    for (std::string& word : args) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    writer_ = input[1];
  }
  ~RootGit() { release(); }
  RootGit(const RootGit&) = delete;
  RootGit& operator=(const RootGit&) = delete;

  // Git runs (its program started, not the shell of the spawn).
  bool started() const {
    return pid_ > 0 && testsupport::eventually(
                           [&] { return trimmed(read_file("/proc/" + std::to_string(pid_) + "/comm")) == "git"; });
  }
  // Its input ends, with nothing to update: it ends having written nothing.
  void release() {
    if (writer_ >= 0) ::close(writer_);
    writer_ = -1;
    int status = 0;
    if (pid_ > 0) ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int writer_ = -1;
};

void give_to(const std::string& path, uid_t uid, gid_t gid) {
  (void)::lchown(path.c_str(), uid, gid);
  if (!fs::is_directory(fs::symlink_status(path))) return;
  for (const auto& entry : fs::recursive_directory_iterator(path)) (void)::lchown(entry.path().c_str(), uid, gid);
}

class AnotherUsersGitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || nobody == nullptr || !fs::exists("/usr/bin/setpriv"))
      GTEST_SKIP() << "needs root, the user nobody and setpriv";
    if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
    // The test's folder is root's alone; the user's place inside it is theirs.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    init_repo(repo);
    git_out(repo, {"config", "user.name", "Nadie"});
    git_out(repo, {"config", "user.email", "nadie@example.com"});
    commit_files(repo, {{"a.txt", "one\ntwo\nthree\n"}}, "first");
    git_out(repo, {"switch", "-q", "-c", "feature"});
    commit_files(repo, {{"a.txt", "one\nFEATURE\nthree\n"}}, "feature");
    git_out(repo, {"switch", "-q", "main"});
    commit_files(repo, {{"a.txt", "one\nMAIN\nthree\n"}}, "main moves");
    git_out(repo, {"switch", "-q", "feature"});
    fs::create_directories(home + "/tmp");
    give_to(place, uid, gid);
    init_repo(root_repo);
  }

  // One command through the test command runner as the user, in their own home.
  Json as_user(const std::string& name, const Json& args) {
    auto run =
        run_program(place, "/usr/bin/setpriv",
                    {"--reuid=" + std::to_string(uid), "--regid=" + std::to_string(gid), "--clear-groups", "--",
                     "/usr/bin/env", "HOME=" + home, "XDG_DATA_HOME=" + home + "/data", "TMPDIR=" + home + "/tmp",
                     std::string(TARNWICK_BINARY_DIR) + "/tarnwick-invoke", name, args.dump()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return Json::parse(run.out.empty() ? std::string("null") : run.out);
  }
  Json pending() { return as_user("get_pending_rebase", Json{{"repoPath", repo}}); }
  Json abort() { return as_user("abort_rebase", Json{{"repoPath", repo}, {"operationId", nullptr}}); }

  // The user must reach their place: it lies under /tmp, not inside the run's own temporary
  // folder, which is root's alone.
  TempDir dir{"/tmp"};
  std::string place = dir / "user", home = place + "/home", repo = place + "/repo", root_repo = dir / "root-repo";
  uid_t uid = 0;
  gid_t gid = 0;
};

TEST_F(AnotherUsersGitTest, RootsGitElsewhereNeverMakesTheUserWait) {
  const Json stopped =
      as_user("rebase_branches", Json{{"repoPath", repo}, {"sourceBranch", "feature"}, {"baseBranch", "main"}});
  ASSERT_TRUE(stopped.contains("ok")) << stopped.dump();
  ASSERT_EQ(stopped["ok"]["status"], "conflicted") << stopped.dump();
  const std::string feature = trimmed(git_out(repo, {"-c", "safe.directory=*", "rev-parse", "ORIG_HEAD"}));

  {
    // Root's Git names the user's repository: it is waited on.
    RootGit naming({"-c", "safe.directory=*", "-C", repo, "update-ref", "--stdin"});
    ASSERT_TRUE(naming.started());
    const Json waiting = pending();
    ASSERT_TRUE(waiting.contains("ok") && waiting["ok"].is_object()) << waiting.dump();
    EXPECT_EQ(waiting["ok"]["status"], "waiting") << waiting.dump();
    const Json refused = abort();
    ASSERT_TRUE(refused.contains("error")) << refused.dump();
    EXPECT_EQ(refused["kind"], "locked") << refused.dump();
    EXPECT_NE(refused["error"].get<std::string>().find("Git todavía está trabajando"), std::string::npos)
        << refused.dump();
  }
  {
    // Root's Git at work in a folder of its own: nothing to wait for.
    RootGit elsewhere({"-C", root_repo, "update-ref", "--stdin"});
    ASSERT_TRUE(elsewhere.started());
    const Json found = pending();
    ASSERT_TRUE(found.contains("ok") && found["ok"].is_object()) << found.dump();
    EXPECT_EQ(found["ok"]["status"], "conflicted") << found.dump();
    const Json aborted = abort();
    ASSERT_TRUE(aborted.contains("ok")) << aborted.dump();
    EXPECT_EQ(aborted["ok"]["status"], "aborted") << aborted.dump();
  }
  EXPECT_EQ(trimmed(git_out(repo, {"-c", "safe.directory=*", "rev-parse", "refs/heads/feature"})), feature);
  EXPECT_EQ(trimmed(git_out(repo, {"-c", "safe.directory=*", "symbolic-ref", "HEAD"})), "refs/heads/feature");
  EXPECT_FALSE(fs::exists(repo + "/.git/rebase-merge"));
}

}  // namespace
}  // namespace tw::gittest
