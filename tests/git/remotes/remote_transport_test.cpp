// The transports a remote or a clone may name, and every Git run refusing the others even when
// the user's configuration lets every protocol in.
#include <gtest/gtest.h>

#include "../../tools/lines_process.h"
#include "git/remotes/remote_urls.h"
#include "remote_test_support.h"

namespace tw::git {
namespace {

using namespace remotestest;

// A user configuration that allows every transport, the dangerous ones included.
constexpr const char* kEveryProtocolAllowed =
    "[protocol]\n\tallow = always\n[protocol \"fd\"]\n\tallow = always\n[protocol \"ext\"]\n\tallow = always\n";

TEST(RemoteTransport, UrlsAreReadAsGitReadsThem) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://example.test/r.git", true},
      {"http://example.test/r.git", true},
      {"ssh://git@example.test/r.git", true},
      {"git+ssh://example.test/r.git", true},
      {"ssh+git://example.test/r.git", true},
      {"git://example.test/r.git", true},
      {"file:///srv/r.git", true},
      {"git@example.test:grupo/r.git", true},
      {"example.test:r.git", true},
      {"/srv/r.git", true},
      {"../vecino", true},
      {"./a::b", true},  // a path: "." is no letter a helper's name starts with
      {"/srv/a://b", true},
      {"fd::0", false},
      {"fd::3,4/ruta", false},
      {"ext::sh -c touch% /tmp/x", false},
      {"ext::git %s /srv/r.git", false},
      {"https::example.test/r.git", false},
      {"a.b+c-d::x", false},
      {"ftp://example.test/r.git", false},
      {"ftps://example.test/r.git", false},
      {"foo://example.test/r.git", false},
      {"HTTPS://example.test/r.git", false},
      {"persistent-https://example.test/r.git", false},
  };
  for (const Case& c : cases) EXPECT_EQ(url_transport_allowed(c.url), c.allowed) << c.url;
}

class RemoteTransportCommands : public RemoteRepo {
 protected:
  std::string remote_list() { return git_out(repo, {"remote", "-v"}); }
  std::string marker = dir / "ejecutado";
  std::string run_marker() { return "ext::sh -c touch% " + marker; }
};

TEST_F(RemoteTransportCommands, AddUpdateAndCloneRefuseOtherTransportsBeforeGitRuns) {
  HostileSettings settings(dir.path(), kEveryProtocolAllowed);
  const std::string refusal(kTransportRefusal);
  const std::string dest = dir / "destino";
  fs::create_directory(dest);
  const std::string before = remote_list();
  for (const std::string& url : {std::string("fd::0"), run_marker(), "  " + run_marker() + " ",
                                 std::string("ftp://example.test/r.git"), std::string("foo::bar")}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(answer_text(call("add_remote", {{"repoPath", repo}, {"name", "nuevo"}, {"url", url}})),
              "error:" + refusal);
    EXPECT_EQ(answer_text(
                  call("add_remote", {{"repoPath", repo}, {"name", "nuevo"}, {"url", "/srv/r.git"}, {"pushUrl", url}})),
              "error:" + refusal);
    EXPECT_EQ(answer_text(call("update_remote",
                               {{"repoPath", repo}, {"oldName", "origin"}, {"newName", "origin"}, {"fetchUrl", url}})),
              "error:" + refusal);
    EXPECT_EQ(answer_text(call("update_remote",
                               {{"repoPath", repo}, {"oldName", "origin"}, {"newName", "origin"}, {"pushUrl", url}})),
              "error:" + refusal);
    auto cloned =
        call("clone_repository",
             {{"url", url}, {"destination", dest}, {"repositoryName", "copia"}, {"shallow", false}, {"sparse", false}});
    ASSERT_FALSE(cloned);
    EXPECT_EQ(cloned.error(), refusal);
    EXPECT_EQ(cloned.err().kind, ErrKind::Validation);
  }
  EXPECT_EQ(remote_list(), before);
  EXPECT_TRUE(fs::is_empty(dest));
  EXPECT_FALSE(fs::exists(marker));

  // What a user means still goes in.
  int n = 0;
  for (const char* url : {"https://example.test/r.git", "http://example.test/r.git", "ssh://example.test/r.git",
                          "git@example.test:r.git", "git://example.test/r.git", "file:///srv/r.git", "/srv/r.git"}) {
    const std::string name = "bueno" + std::to_string(n++);
    EXPECT_EQ(answer_text(call("add_remote", {{"repoPath", repo}, {"name", name}, {"url", url}})), "ok:\"\"") << url;
  }
}

TEST_F(RemoteTransportCommands, AFetchOfARemoteHelperFailsAtOnceWithoutRunningIt) {
  HostileSettings settings(dir.path(), kEveryProtocolAllowed);
  // Written behind the application's back, as another program could.
  git_out(repo, {"remote", "set-url", "origin", run_marker()});
  auto answer = call("fetch_repository", {{"repoPath", repo}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error_kind(), ErrKind::Validation) << answer.error();
  EXPECT_NE(answer.err().detail.find("transport 'ext' not allowed"), std::string::npos) << answer.err().detail;
  EXPECT_FALSE(fs::exists(marker));
}

// "fd::0" would have Git wait on its own helper's pipe for as long as the run may last; the
// runner answers through a separate process so a wait that never ends fails the test
// instead of holding it.
TEST_F(RemoteTransportCommands, AFetchOfADescriptorRemoteEndsAtOnceWithGitsRefusal) {
  if (!have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
  HostileSettings settings(dir.path(), kEveryProtocolAllowed);
  git_out(repo, {"remote", "set-url", "origin", "fd::0"});
  linestest::LinesProcess lines({"--lines"});
  ASSERT_TRUE(lines.started());
  auto answer = lines.call("fetch_repository\t" + Json{{"repoPath", repo}}.dump());
  ASSERT_TRUE(answer) << "no answer";
  EXPECT_NE(answer->find("transport 'fd' not allowed"), std::string::npos) << *answer;
  EXPECT_EQ(lines.finish(), 0);
}

}  // namespace
}  // namespace tw::git
