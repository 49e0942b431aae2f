// The exact argument lists the staging, discarding and commit commands give Git, recorded
// while they run on a real repository: a file is always named after "--", a folder by its
// ":(top,literal)" pathspec, and a commit sends only its message, kept as typed.
#include <gtest/gtest.h>

#include <functional>

#include "../../support/recording_git_runner.h"
#include "git/working_tree/commit.h"
#include "git/working_tree/folder_actions.h"
#include "git/working_tree/staging.h"
#include "working_tree_support.h"

namespace tw::git {
namespace {

using namespace wttest;
using testing::RecordingGitRunner;

using WorkingTreeArgumentLists = WorkingTreeTest;

using WorkingTreeArgvRow = testing::ArgumentListRow;

// Every row runs a real command against the same repository and compares the arguments Git
// received. Rows run in order and each leaves its effect for the next: "-a.txt" is staged,
// unstaged and then discarded.
TEST_F(WorkingTreeArgumentLists, WorkingTreeCommandsGiveGitExactlyTheseArguments) {
  init_with_identity(repo);
  // The names are awkward on purpose: "-a.txt" would be read as options without the "--" before
  // it, and "*.log" is a file whose name looks like a pattern.
  commit_files(repo, {{"-a.txt", "uno\n"}, {"sub/b.txt", "dos\n"}, {"old.txt", "tres\n"}}, "primero");
  write_file(repo + "/-a.txt", "cambio\n");
  write_file(repo + "/sub/b.txt", "cambio\n");
  write_file(repo + "/*.log", "nuevo\n");
  // The move is staged as a deletion of old.txt and an addition of new.txt, which is why unstaging
  // it has to name both paths.
  git_out(repo, {"mv", "old.txt", "new.txt"});
  auto file = [&](const std::string& path, std::optional<std::string> old_path = std::nullopt) {
    return FileTarget{repo, path, std::move(old_path)};
  };
  // Each row has a name, the action, the Git subcommand to look at and the argument lists expected
  // for it. The folder is given once as "sub" and once as "sub/", and both must end up as "sub/".
  const WorkingTreeArgvRow rows[] = {
      {"stage a file",
       [&](const std::string& r, GitRunner& git) { return stage_file(r, file("-a.txt"), git).ok(); },
       {"add"},
       {{"add", "-A", "--", "-a.txt"}}},
      {"unstage a file",
       [&](const std::string& r, GitRunner& git) { return unstage_file(r, file("-a.txt"), git).ok(); },
       {"restore"},
       {{"restore", "--staged", "--", "-a.txt"}}},
      {"unstage a moved file with its former path",
       [&](const std::string& r, GitRunner& git) { return unstage_file(r, file("new.txt", "old.txt"), git).ok(); },
       {"restore"},
       {{"restore", "--staged", "--", "old.txt", "new.txt"}}},
      {"discard a file's changes",
       [&](const std::string& r, GitRunner& git) { return discard_file(r, file("-a.txt"), "modified", git).ok(); },
       {"restore"},
       {{"restore", "--worktree", "--", "-a.txt"}}},
      {"delete an untracked file",
       [&](const std::string& r, GitRunner& git) { return discard_file(r, file("*.log"), "untracked", git).ok(); },
       {"clean"},
       {{"clean", "-f", "--", "*.log"}}},
      {"stage a folder",
       [](const std::string& r, GitRunner& git) { return change_repository_folder(r, "sub", "stage", git).ok(); },
       {"add"},
       {{"add", "-A", "--", ":(top,literal)sub/"}}},
      {"unstage a folder",
       [](const std::string& r, GitRunner& git) { return change_repository_folder(r, "sub/", "unstage", git).ok(); },
       {"reset"},
       {{"reset", "-q", "HEAD", "--", ":(top,literal)sub/"}}},
      {"commit what is staged",
       [](const std::string& r, GitRunner& git) {
         // The previous row unstaged the folder, so it is staged again to have something to
         // commit. git_out does not go through the recorder, so this run is not recorded.
         git_out(r, {"add", "sub"});
         // The spaces around the message are removed before Git gets it, and the name and email do
         // not appear among the commit's arguments.
         return create_commit(r, "  segundo  ", "Ana Tester", "ana@example.com", git).ok();
       },
       {"commit"},
       {{"commit", "--cleanup=verbatim", "-m", "segundo"}}},
  };
  for (const WorkingTreeArgvRow& row : rows) {
    // A new recorder for each row keeps the runs of earlier rows out of the comparison, while the
    // real Git underneath still does the work.
    RecordingGitRunner git(system_git());
    EXPECT_TRUE(row.run(repo, git)) << row.name;
    // Only runs of the row's subcommand are compared, so other Git commands the action may use do
    // not affect the result.
    EXPECT_EQ(git.argument_lists_of(row.command), row.expected) << row.name;
  }
}

}  // namespace
}  // namespace tw::git
