#include "git/runner_failure.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../support/loopback_http_server.h"
#include "git/runner.h"
#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;

// Git's own words, as it writes them, for failures that need a network to produce.
TEST(ClassifyGitFailure, TellsTheKindFromGitsStandardError) {
  struct Case {
    int code;
    std::string err;
    ErrKind kind;
  };
  const Case cases[] = {
      {128, "fatal: unable to access 'https://example.invalid/a.git/': Could not resolve host: example.invalid\n",
       ErrKind::Offline},
      {128,
       "ssh: connect to host github.com port 22: Connection timed out\nfatal: Could not read from remote repository.\n",
       ErrKind::Offline},
      {128, "ssh: Could not resolve hostname github.com: Temporary failure in name resolution\n", ErrKind::Offline},
      {128, "git@github.com: Permission denied (publickey).\nfatal: Could not read from remote repository.\n",
       ErrKind::Authentication},
      {128, "remote: Invalid username or password.\nfatal: Authentication failed for 'https://github.com/a/b.git/'\n",
       ErrKind::Authentication},
      {1,
       "To https://github.com/a/b.git\n ! [rejected]        main -> main (stale info)\nerror: failed to push some refs "
       "to "
       "'https://github.com/a/b.git'\n",
       ErrKind::NonFastForward},
      {1,
       "To /srv/b.git\n ! [remote rejected] main -> main (pre-receive hook declined)\nerror: failed to push some refs "
       "to '/srv/b.git'\n",
       ErrKind::Git},
      {128, "remote: Repository not found.\nfatal: repository 'https://github.com/a/b.git/' not found\n",
       ErrKind::RepositoryUnavailable},
      {1,
       "error: The following untracked working tree files would be removed by checkout:\n\tout.o\nPlease move or "
       "remove them before you switch branches.\nAborting\n",
       ErrKind::WouldOverwrite},
      {1, "error: Updating the following directories would lose untracked files in them:\n\tdatos\n\nAborting\n",
       ErrKind::WouldOverwrite},
      // A stash's untracked files over files of the user's of the same names.
      {1, "u.txt already exists, no checkout\nerror: could not restore untracked files from stash\n",
       ErrKind::WouldOverwrite},
      {1, "error: gpg failed to sign the data\nfatal: failed to write commit object\n", ErrKind::Git},
      {1, "", ErrKind::Git},
  };
  for (const Case& c : cases) EXPECT_EQ(classify_git_failure(c.code, c.err), c.kind) << c.err;
}

// A loopback port nothing listens on: bound and never listening, so connections are refused.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { ::close(fd_); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/a.git"; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Real failures of real Git runs reach the caller with their kind, through the runner.
TEST(ClassifyGitFailure, RealGitRunsCarryTheirKind) {
  TempDir tmp;
  const std::string bare = tmp / "remote.git";
  const std::string mine = tmp / "mine";
  const std::string theirs = tmp / "theirs";
  fs::create_directories(bare);
  git_out(bare, {"init", "-q", "--bare", "-b", "main"});
  init_repo(mine);
  commit_files(mine, {{"a.txt", "one\n"}}, "first");
  git_out(mine, {"push", "-q", bare, "main"});
  git_out(tmp.path(), {"clone", "-q", bare, theirs});
  commit_files(theirs, {{"b.txt", "theirs\n"}}, "theirs");
  git_out(theirs, {"push", "-q", "origin", "main"});
  commit_files(mine, {{"c.txt", "mine\n"}}, "mine");
  git_out(mine, {"branch", "other", "HEAD~1"});
  git_out(mine, {"checkout", "-q", "-b", "side"});
  commit_files(mine, {{"a.txt", "side\n"}}, "side");
  git_out(mine, {"checkout", "-q", "main"});
  commit_files(mine, {{"a.txt", "main\n"}}, "main edit");
  const std::string empty = tmp / "empty";
  fs::create_directories(empty);
  const std::string overwriting = tmp / "overwriting";
  git_out(tmp.path(), {"clone", "-q", "-b", "main", mine, overwriting});
  git_out(overwriting, {"branch", "side", "origin/side"});
  write_file(overwriting + "/a.txt", "edited\n");
  const std::string locked = tmp / "locked";
  git_out(tmp.path(), {"clone", "-q", "-b", "main", mine, locked});
  write_file(locked + "/.git/index.lock", "");
  const std::string ref_locked = tmp / "ref-locked";
  git_out(tmp.path(), {"clone", "-q", "-b", "main", mine, ref_locked});
  write_file(ref_locked + "/.git/refs/heads/main.lock", "");
  RefusingPort refusing;
  testsupport::LoopbackHttpServer asking([](const testsupport::HttpRequest&) {
    return testsupport::HttpReply{401, "", {{"WWW-Authenticate", "Basic realm=\"git\""}}};
  });

  struct Case {
    std::string name, folder;
    GitArgs args;
    ErrKind kind;
  };
  const Case cases[] = {
      {"rejected push", mine, {"push", bare, "refs/heads/main:refs/heads/main"}, ErrKind::NonFastForward},
      {"pull that cannot fast-forward", mine, {"pull", "--ff-only", "--no-rebase", bare, "main"}, ErrKind::Diverged},
      {"deleting a branch no other holds", mine, {"branch", "-d", "side"}, ErrKind::BranchNotMerged},
      {"would-overwrite checkout", overwriting, {"checkout", "side"}, ErrKind::WouldOverwrite},
      {"index lock", locked, {"add", "a.txt"}, ErrKind::Locked},
      {"ref lock", ref_locked, {"update-ref", "refs/heads/main", "HEAD~1"}, ErrKind::Locked},
      {"missing folder", tmp / "gone", {"status"}, ErrKind::RepositoryUnavailable},
      {"folder without a repository", empty, {"status"}, ErrKind::RepositoryUnavailable},
      {"missing remote repository", mine, {"ls-remote", tmp / "nowhere"}, ErrKind::RepositoryUnavailable},
      {"refused connection", mine, {"ls-remote", refusing.url()}, ErrKind::Offline},
      {"sign-in asked for", mine, {"ls-remote", asking.origin() + "/a.git"}, ErrKind::Authentication},
      // Conflicts are said by callers that find unmerged entries, never read from Git's words.
      {"conflicted merge", mine, {"merge", "--no-edit", "side"}, ErrKind::Git},
      {"unknown revision", mine, {"rev-parse", "--verify", "nothing^{commit}"}, ErrKind::NotFound},
      {"unknown object", mine, {"show", "1234567890abcdef1234567890abcdef12345678"}, ErrKind::NotFound},
      {"ambiguous revision", mine, {"rev-parse", "abcdef1"}, ErrKind::NotFound},
      {"missing tag", mine, {"tag", "-d", "nothing"}, ErrKind::NotFound},
      {"missing remote", mine, {"remote", "remove", "nothing"}, ErrKind::NotFound},
      {"a name too long", mine, {"branch", std::string(300, 'b')}, ErrKind::Validation},
      {"a transport Git refuses", mine, {"ls-remote", "ext::sh -c true"}, ErrKind::Validation},
      {"a host Git blocks", mine, {"ls-remote", "ssh://-oProxyCommand=true/r"}, ErrKind::Validation},
      {"a path Git blocks", mine, {"ls-remote", "localhost:-oProxyCommand=true"}, ErrKind::Validation},
  };
  for (const Case& c : cases) {
    auto run = run_git(system_git(), c.folder, c.args);
    ASSERT_FALSE(run) << c.name;
    EXPECT_EQ(run.err().kind, c.kind) << c.name << ": " << run.error();
  }
}

}  // namespace
}  // namespace tw::git
