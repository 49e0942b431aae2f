// The exact argument lists the remote commands give Git, recorded while they run on a clone
// of a local bare repository under a hostile configuration: every push names its refspec
// and sends neither tags nor submodules, and fetch and pull stay as they are.
#include <gtest/gtest.h>

#include <functional>

#include "../../support/recording_git_runner.h"
#include "git/branches/branch_operations.h"
#include "git/remotes/fetch.h"
#include "git/remotes/pull.h"
#include "git/remotes/push.h"
#include "remote_test_support.h"

namespace tw::git {
namespace {

using namespace remotestest;
using testing::RecordingGitRunner;

using RemoteArgumentLists = RemoteRepo;

using RemoteArgvRow = testing::ArgumentListRow;

GitArgs pushing(std::initializer_list<std::string> rest) {
  GitArgs args = {"push", "--no-follow-tags", "--recurse-submodules=no"};
  args.insert(args.end(), rest);
  return args;
}

TEST_F(RemoteArgumentLists, RemoteCommandsGiveGitExactlyTheseArguments) {
  HostileSettings hostile(dir.path(), "[push]\n\tdefault = matching\n\tfollowTags = true\n");
  TransferProgress progress(nullptr, repo, "push");
  const RemoteArgvRow rows[] = {
      {"fetch every remote",
       [&](const std::string& r, GitRunner& git) { return fetch_repository(r, progress, git).ok(); },
       {"fetch"},
       {{"fetch", "--prune", "--end-of-options", "origin"}}},
      {"pull: the branch's remote fetched",
       [&](const std::string& r, GitRunner& git) { return pull_repository(r, progress, git).ok(); },
       {"fetch"},
       {{"fetch"}}},
      {"pull: then fast-forwarded to its upstream",
       [&](const std::string& r, GitRunner& git) { return pull_repository(r, progress, git).ok(); },
       {"merge"},
       {{"merge", "--ff-only", "--no-autostash", "@{upstream}"}}},
      {"push a branch to an upstream of another name",
       [&](const std::string& r, GitRunner& git) {
         git_out(r, {"checkout", "-q", "-b", "feature", "--track", "origin/main"});
         commit_files(r, {{"b.txt", "dos\n"}}, "segundo");
         return push_repository(r, progress, git).ok();
       },
       {"push"},
       {pushing({"--end-of-options", "origin", "refs/heads/feature:refs/heads/main"})}},
      {"publish a branch under its own name",
       [&](const std::string& r, GitRunner& git) {
         git_out(r, {"branch", "topic"});
         return publish_branch(r, {"origin", "topic", std::nullopt}, progress, git).ok();
       },
       {"push"},
       {pushing({"--set-upstream", "--end-of-options", "origin", "refs/heads/topic:refs/heads/topic"})}},
      {"publish a branch to a named upstream",
       [&](const std::string& r, GitRunner& git) {
         git_out(r, {"update-ref", "refs/remotes/origin/other", "HEAD"});
         return publish_branch(r, {"origin", "topic", "origin/other"}, progress, git).ok();
       },
       {"push"},
       {pushing({"--end-of-options", "origin", "refs/heads/topic:refs/heads/other"})}},
      {"push one tag",
       [&](const std::string& r, GitRunner& git) {
         git_out(r, {"tag", "v1"});
         git_out(r, {"tag", "v2"});
         return push_tag_remote(r, "origin", "v1", progress, git).ok();
       },
       {"push"},
       {pushing({"--end-of-options", "origin", "refs/tags/v1:refs/tags/v1"})}},
      {"delete one remote branch",
       [&](const std::string& r, GitRunner& git) { return delete_remote_branch(r, "origin", "other", git).ok(); },
       {"push"},
       {pushing({"--delete", "--end-of-options", "origin", "refs/heads/other"})}},
  };
  for (const RemoteArgvRow& row : rows) {
    RecordingGitRunner git(system_git());
    EXPECT_TRUE(row.run(repo, git)) << row.name;
    EXPECT_EQ(git.argument_lists_of(row.command), row.expected) << row.name;
  }
  EXPECT_FALSE(ref_exists(dir / "origin.git", "refs/tags/v2")) << "only the named tag was sent";
}

}  // namespace
}  // namespace tw::git
