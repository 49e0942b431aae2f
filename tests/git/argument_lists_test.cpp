// The exact argument lists commands give Git, held against a recording runner. What those
// runs do to a repository is tested on real repositories next to each command.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "../support/recording_git_runner.h"
#include "git/commit_detail.h"
#include "git/comparison.h"
#include "git/history.h"
#include "git/history_order.h"
#include "git/remotes.h"
#include "git/validators.h"
#include "git/working_tree/staging.h"
#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;
using testing::RecordingGitRunner;

// Forty hex digits, the length of a full SHA-1 object name. The three differ so that a swapped
// parent or comparison side shows up as a mismatch in the lists.
const std::string kLeft(40, 'a');
const std::string kRight(40, 'b');
const std::string kMerge(40, 'c');
// Spelled out here instead of being taken from the code that runs it, so that a changed field or
// field order makes the two commit detail cases fail. show_line has to give its fields in this
// same order.
const std::string kShowFormat = "--format=%H%x1f%h%x1f%s%x1f%an%x1f%ae%x1f%aI%x1f%P%x1f%b";

// One `git show -s` answer in the detail's format, with the given parents.
std::string show_line(const std::string& parents) {
  // Kept as a string of its own because a hex escape swallows the hex digits after it: "\x1fbody"
  // would begin with \x1fb, not with 0x1f and then b.
  const std::string sep = "\x1f";
  // The parents fill the %P field: two hashes parted by a space for a merge, nothing for a root
  // commit, which leaves two separators side by side.
  return kMerge + sep + kMerge.substr(0, 7) + sep + "subject" + sep + "Ana" + sep + "ana@example.com" + sep +
         "2024-01-01T00:00:00Z" + sep + parents + sep + "body\n";
}

// One row of the table: script prepares the recorder, run then calls the command on it, and
// expected is held against what was recorded.
struct ArgvCase {
  const char* name;
  std::function<void(RecordingGitRunner&)> script;                 // replies the case needs
  std::function<bool(GitRunner&, const std::string& folder)> run;  // true when the command succeeded
  bool succeeds;
  // One inner list for each Git run, in the order of the runs. An extra, missing or reordered run
  // fails as surely as a wrong argument.
  std::vector<GitArgs> expected;
};

// No Git process answers here. A run with no scripted reply counts as a success, which the first
// unstage case relies on: its script is empty, yet the HEAD check has to pass for `restore` to
// follow.
TEST(ArgumentLists, CommandsGiveGitExactlyTheseArguments) {
  TempDir dir;  // an existing folder: the root check looks at the disk before asking Git
  const std::string folder = dir.path();
  const std::string root_line = folder + "\n";
  const ArgvCase cases[] = {
      {"resolve the repository root",
       [&](RecordingGitRunner& git) {
         // The answer ends in a newline, as Git's does, so the reader has to cope with it.
         git.reply({"rev-parse", "--show-toplevel"}, 0, root_line);
       },
       [](GitRunner& git, const std::string& f) { return resolve_repository_root(f, git).ok(); },
       true,
       {{"rev-parse", "--show-toplevel"}}},
      {"unstage everything with a first commit",
       [](RecordingGitRunner&) {},
       [](GitRunner& git, const std::string& f) { return unstage_all_files(f, git).ok(); },
       true,
       {{"rev-parse", "--verify", "-q", "HEAD"}, {"restore", "--staged", "--", "."}}},
      {"unstage everything before the first commit",
       [&](RecordingGitRunner& git) {
         // A reply names just the leading arguments, so this one answers `rev-parse --verify -q
         // HEAD`. Exit code 1 means there is no commit yet for `restore --staged` to restore from,
         // and the command must turn to `rm --cached` instead.
         git.reply({"rev-parse", "--verify"}, 1);
       },
       [](GitRunner& git, const std::string& f) { return unstage_all_files(f, git).ok(); },
       true,
       {{"rev-parse", "--verify", "-q", "HEAD"}, {"rm", "--cached", "-r", "-q", "-f", "--ignore-unmatch", "--", "."}}},
      {"list the remotes",
       [&](RecordingGitRunner& git) { git.reply({"remote"}, 0, "origin\thttps://example.test/r.git (fetch)\n"); },
       [](GitRunner& git, const std::string& f) { return read_remotes(f, git).ok(); },
       true,
       {{"remote", "-v"}}},
      {"read the history",
       [&](RecordingGitRunner& git) {
         // Nothing is scripted for the two queries after the HEAD check, and the read is expected
         // to end after three runs.
         git.reply({"rev-parse", "--verify", "HEAD"}, 0, kLeft + "\n");
       },
       [](GitRunner& git, const std::string& f) { return read_history(f, git).ok(); },
       true,
       {{"rev-parse", "--verify", "HEAD"}, history_query(false), history_tips_query()}},
      {"read the history whose default order is not the topological one",
       [&](RecordingGitRunner& git) {
         // The `rev-list` answer sets this case apart from the one before. Two more runs follow:
         // one lists hashes in topological order, the other reads those commits from standard
         // input, with `--no-walk=unsorted` keeping the order in which they are given.
         git.reply({"rev-parse", "--verify", "HEAD"}, 0, kLeft + "\n").reply({"rev-list"}, 0, kRight + "\n");
       },
       [](GitRunner& git, const std::string& f) { return read_history(f, git).ok(); },
       true,
       {{"rev-parse", "--verify", "HEAD"},
        history_query(false),
        history_tips_query(),
        {"rev-list", "--all", "--full-history", "--topo-order", "--max-count=500"},
        {"-c", "core.quotePath=false", "log", "--no-walk=unsorted", "--stdin", "--decorate=short", "--no-color",
         "--find-renames", "--pretty=format:%x1e%H%x1f%h%x1f%P%x1f%an%x1f%ae%x1f%aI%x1f%s%x1f%D", "--name-status"}}},
      {"read the history of a repository without commits stops at the HEAD check",
       [&](RecordingGitRunner& git) { git.reply({"rev-parse"}, 128, "", "fatal: Needed a single revision\n"); },
       [](GitRunner& git, const std::string& f) { return read_history(f, git).ok(); },
       true,
       {{"rev-parse", "--verify", "HEAD"}}},
      {"read the current head",
       [&](RecordingGitRunner& git) { git.reply({"rev-parse"}, 0, kLeft + "\n"); },
       [](GitRunner& git, const std::string& f) { return read_current_head(f, git).ok(); },
       true,
       {{"rev-parse", "--verify", "HEAD"}}},
      {"read a merge commit's detail against its first parent",
       [&](RecordingGitRunner& git) { git.reply({"show"}, 0, show_line(kLeft + " " + kRight)); },
       [](GitRunner& git, const std::string& f) { return read_commit_detail(f, kMerge, git).ok(); },
       true,
       {{"show", "-s", "--no-color", kShowFormat, kMerge},
        {"-c", "core.quotePath=false", "diff", "--no-ext-diff", "--no-color", "--name-status", "-r", "--find-renames",
         kLeft, kMerge, "--"}}},
      {"read a root commit's detail against the empty tree",
       [&](RecordingGitRunner& git) { git.reply({"show"}, 0, show_line("")); },
       [](GitRunner& git, const std::string& f) { return read_commit_detail(f, kMerge, git).ok(); },
       true,
       {{"show", "-s", "--no-color", kShowFormat, kMerge},
        {"-c", "core.quotePath=false", "diff-tree", "--root", "--no-commit-id", "--name-status", "-r", "--find-renames",
         kMerge, "--"}}},
      {"compare two commits by their full hashes",
       [&](RecordingGitRunner& git) {
         // The short hashes are resolved first, and the later runs must carry the full ones:
         // abc1234 becomes kLeft and def5678 becomes kRight. The `1\t2` is the shape `--left-right
         // --count` prints, 1 commit on the left side alone and 2 on the right.
         git.reply({"rev-parse", "--verify", "abc1234^{commit}"}, 0, kLeft + "\n")
             .reply({"rev-parse", "--verify", "def5678^{commit}"}, 0, kRight + "\n")
             .reply({"rev-list"}, 0, "1\t2\n");
       },
       [](GitRunner& git, const std::string& f) { return compare_commits(f, "abc1234", "def5678", git).ok(); },
       true,
       {{"rev-parse", "--verify", "abc1234^{commit}"},
        {"rev-parse", "--verify", "def5678^{commit}"},
        {"rev-list", "--left-right", "--count", kLeft + "..." + kRight},
        {"-c", "core.quotePath=false", "diff", "--no-ext-diff", "--no-color", "--name-status", "-r", "--find-renames",
         kLeft, kRight, "--"},
        {"-c", "core.quotePath=false", "diff", "--no-ext-diff", "--no-textconv", "--no-color", "--unified=3",
         "--find-renames", kLeft, kRight, "--"}}},
  };
  for (const ArgvCase& c : cases) {
    // A new recorder for each case, so that neither replies nor recorded runs carry over into the
    // next one.
    RecordingGitRunner git;
    c.script(git);
    // EXPECT and not ASSERT, so one failing case does not hide the rest; the name tells which row
    // failed.
    EXPECT_EQ(c.run(git, folder), c.succeeds) << c.name;
    EXPECT_EQ(git.argument_lists(), c.expected) << c.name;
    // The argument lists leave out where and for how long Git runs, so both are checked on the
    // side: a run in another folder or with another time limit fails too.
    for (const GitCall& call : git.calls()) {
      EXPECT_EQ(call.folder, folder) << c.name;
      EXPECT_EQ(call.time_limit, kLocalGitTimeLimit) << c.name;
    }
  }
}

TEST(ArgumentLists, AFailedRunKeepsGitsExitCodeAndStandardErrorBesideTheMessage) {
  RecordingGitRunner git;
  git.reply({"remote"}, 129, "", "  error: unknown switch\n");
  auto run = run_git(git, "/", {"remote", "-v"});
  // Has to stop the test on an unexpected success, because the lines below read the error.
  ASSERT_FALSE(run);
  // The message is trimmed for showing, while git_stderr further down keeps the two leading spaces
  // and the final newline.
  EXPECT_EQ(run.error(), "error: unknown switch");
  EXPECT_EQ(run.err().kind, ErrKind::Git);
  EXPECT_EQ(run.err().exit_code, 129);
  EXPECT_EQ(run.err().git_stderr, "  error: unknown switch\n");

  // A message given in place of Git's keeps what Git said.
  RecordingGitRunner refusing;
  refusing.reply({"rev-parse"}, 128, "", "fatal: not a git repository\n");
  // The folder must exist for Git to be asked at all, since the root check looks at the disk
  // first; "/" does.
  auto root = resolve_repository_root("/", refusing);
  ASSERT_FALSE(root);
  // Both the message and the kind are replaced here, unlike in the first half, but the exit code
  // and the raw text still come from Git.
  EXPECT_EQ(root.error(), "La carpeta seleccionada no es un repositorio Git.");
  EXPECT_EQ(root.err().kind, ErrKind::RepositoryUnavailable);
  EXPECT_EQ(root.err().exit_code, 128);
  EXPECT_EQ(root.err().git_stderr, "fatal: not a git repository\n");
}

}  // namespace
}  // namespace tw::git
