// The Bitbucket commands through the real dispatcher, for the answers that come before the
// credential store or the network are touched.
#include <gtest/gtest.h>

#include <set>

#include "app/command_areas.h"
#include "app/headless_app.h"
#include "bitbucket/clone.h"
#include "bitbucket/commit_author.h"

namespace tw::bitbucket {
namespace {

// Comparing whole sets catches a missing command as well as an unexpected one. A set drops
// repeats, so two rows sharing a name would not show up here.
TEST(BitbucketCommands, EveryRowIsServed) {
  std::set<std::string> names;
  for (const CommandDef& row : command_rows()) names.insert(std::string(row.name));
  EXPECT_EQ(names, (std::set<std::string>{"bitbucket_auth_begin", "bitbucket_auth_cancel", "bitbucket_auth_disconnect",
                                          "bitbucket_auth_poll", "bitbucket_auth_status", "bitbucket_clone_repository",
                                          "bitbucket_create_repository", "bitbucket_current_commit_identity",
                                          "bitbucket_get_commit_author_profile", "bitbucket_list_repositories",
                                          "bitbucket_list_workspaces"}));
}

TEST(BitbucketCommands, EarlyRefusals) {
  HeadlessApp app;
  struct Case {
    std::string name;
    Json args;
    std::string error;
  };
  // The first row's folder does not exist, yet the expected error concerns the hash, which proves
  // the hash is checked first. In the third row the backslash before the @ lets the host be read
  // as either bitbucket.org or evil.example, and the address is refused as not being a Bitbucket
  // remote. A flow id of 129 characters and one containing a tab get the same refusal.
  const Case cases[] = {
      {"bitbucket_get_commit_author_profile",
       {{"repoPath", "/definitely/not/here"}, {"commitHash", "abc"}},
       std::string(kBadCommitHash)},
      {"bitbucket_clone_repository",
       {{"url", "https://gitlab.com/team/app.git"},
        {"destination", "/tmp"},
        {"repositoryName", "app"},
        {"shallow", false},
        {"sparse", false}},
       std::string(kNotBitbucketRemote)},
      {"bitbucket_clone_repository",
       {{"url", "https://bitbucket.org\\@evil.example/team/app"},
        {"destination", "/tmp"},
        {"repositoryName", "app"},
        {"shallow", false},
        {"sparse", false}},
       std::string(kNotBitbucketRemote)},
      {"bitbucket_auth_begin",
       {{"flowId", std::string(129, 'f')}},
       "El identificador de inicio de sesión no es válido."},
      {"bitbucket_auth_begin", {{"flowId", "a\tb"}}, "El identificador de inicio de sesión no es válido."},
  };
  for (const Case& c : cases) {
    // The rows share one app, so a refused call must not affect the next one.
    auto answer = app.call(c.name, c.args);
    ASSERT_FALSE(answer) << c.name;
    EXPECT_EQ(answer.error(), c.error) << c.name;
  }
  // Cancelling a flow that is not running succeeds with null, so a caller may cancel without
  // knowing whether the flow has already ended.
  auto cancelled = app.call("bitbucket_auth_cancel", {{"flowId", "not-active"}});
  ASSERT_TRUE(cancelled);
  EXPECT_TRUE(cancelled.value().is_null());
}

}  // namespace
}  // namespace tw::bitbucket
