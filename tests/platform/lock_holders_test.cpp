// Which processes may hold a repository's lock, looked at over a folder laid out as /proc: a Git
// works in a repository through its working folder, its own options, its environment or its
// open files; one whose entries cannot be read may hold; one that ends while it is looked at
// (its entries failing to read) is passed over and never breaks the look.
#include "platform/lock_holders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../support/temp_folder.h"

namespace tw::platform {
namespace {

namespace fs = std::filesystem;

// A folder of the test's own, laid out as /proc or holding a repository's locks.
class TempFolder : public testsupport::TempFolder {
 public:
  TempFolder() : testsupport::TempFolder("tw-holders") {}
};

void write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& word : words) out += word + '\0';
  return out;
}

// One process's entries. An entry named in `unreadable` is a folder instead of a file, so
// opening it works and reading it fails ("cwd" and "fd" are files instead of a link and a
// folder, so they cannot be followed or listed); one named in `missing` is not there, as the
// entries of a process that ended are not.
struct FakeProcess {
  std::string comm = "git";
  std::string cwd;
  std::vector<std::string> cmdline;
  std::vector<std::string> environ;
  std::vector<std::string> open_files;
  std::vector<std::string> unreadable;
  std::vector<std::string> missing;
  std::string status;  // the "status" entry, when there is one
};

bool named(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void lay_out(const std::string& proc, const std::string& pid, const FakeProcess& p) {
  const std::string dir = proc + "/" + pid;
  fs::create_directories(dir);
  std::map<std::string, std::string> files = {
      {"comm", p.comm + "\n"}, {"cmdline", joined(p.cmdline)}, {"environ", joined(p.environ)}};
  if (!p.status.empty()) files["status"] = p.status;
  for (const auto& [name, text] : files) {
    if (named(p.unreadable, name))
      fs::create_directories(dir + "/" + name);
    else if (!named(p.missing, name))
      write(dir + "/" + name, text);
  }
  if (named(p.unreadable, "cwd"))
    write(dir + "/cwd", "");
  else if (!named(p.missing, "cwd"))
    fs::create_symlink(p.cwd, dir + "/cwd");
  if (named(p.missing, "fd")) return;
  if (named(p.unreadable, "fd")) {
    write(dir + "/fd", "");
    return;
  }
  fs::create_directories(dir + "/fd");
  int fd = 3;
  for (const std::string& file : p.open_files) fs::create_symlink(file, dir + "/fd/" + std::to_string(fd++));
}

// Only a `log` is harmless here, after Git's own options.
bool a_log(const std::vector<std::string>& args) {
  const std::size_t at = git_subcommand_index(args);
  return at < args.size() && args[at] == "log";
}

TEST(LockHolders, AGitOfTheRepositoryIsSeenWhateverItsWorkingFolder) {
  TempFolder dir;
  const std::string repo = dir / "repo", git_dir = repo + "/.git", other = dir / "other", elsewhere = dir / "tmp";
  for (const std::string& folder : {git_dir + "/refs/heads", git_dir + "/objects", other + "/.git", elsewhere})
    fs::create_directories(folder);
  write(git_dir + "/objects/pack.idx", "");
  const std::vector<std::string> update = {"update-ref", "refs/heads/main", "HEAD~1"};
  auto git = [&](std::vector<std::string> before) {
    std::vector<std::string> line = {"git"};
    line.insert(line.end(), before.begin(), before.end());
    line.insert(line.end(), update.begin(), update.end());
    return line;
  };
  struct Case {
    const char* name;
    FakeProcess process;
    bool ours;    // seen as working in the repository
    bool others;  // seen as working in another repository
  };
  const Case cases[] = {
      {"in the work tree", {"git", repo, git({}), {}, {}, {}}, true, false},
      {"in the git folder", {"git", git_dir + "/refs", git({}), {}, {}, {}}, true, false},
      {"elsewhere, no pointer to it", {"git", elsewhere, git({}), {"HOME=" + repo}, {}, {}}, false, false},
      {"--git-dir=", {"git", elsewhere, git({"--git-dir=" + git_dir}), {}, {}, {}}, true, false},
      {"--git-dir, separate", {"git", elsewhere, git({"--no-pager", "--git-dir", git_dir}), {}, {}, {}}, true, false},
      {"--git-dir, relative", {"git", dir.path(), git({"--git-dir=repo/.git"}), {}, {}, {}}, true, false},
      {"--work-tree",
       {"git", elsewhere, git({"--work-tree=" + repo, "--git-dir=" + git_dir}), {}, {}, {}},
       true,
       false},
      {"-C, relative to where it started", {"git", elsewhere, git({"-C", "../repo"}), {}, {}, {}}, true, false},
      {"GIT_DIR", {"git", elsewhere, git({}), {"PATH=/usr/bin", "GIT_DIR=" + git_dir}, {}, {}}, true, false},
      {"GIT_DIR, relative", {"git", dir.path(), git({}), {"GIT_DIR=repo/.git"}, {}, {}}, true, false},
      {"GIT_DIR, relative to PWD",
       {"git", "/", git({}), {"PWD=" + dir.path(), "GIT_DIR=repo/.git"}, {}, {}},
       true,
       false},
      {"GIT_WORK_TREE", {"git", elsewhere, git({}), {"GIT_WORK_TREE=" + repo}, {}, {}}, true, false},
      {"GIT_COMMON_DIR", {"git", elsewhere, git({}), {"GIT_COMMON_DIR=" + git_dir}, {}, {}}, true, false},
      {"a file of the git folder open",
       {"git", elsewhere, git({}), {}, {git_dir + "/objects/pack.idx"}, {}},
       true,
       false},
      {"another repository", {"git", elsewhere, git({"--git-dir=" + other + "/.git"}), {}, {}, {}}, false, true},
      {"a reader, by its options", {"git", elsewhere, {"git", "--git-dir", git_dir, "log"}, {}, {}, {}}, false, false},
      {"a git-* program",
       {"git-upload-pack", elsewhere, {"git-upload-pack", "."}, {"GIT_DIR=" + git_dir}, {}, {}},
       true,
       false},
      {"not Git", {"vim", repo, {"vim", "x"}, {"GIT_DIR=" + git_dir}, {}, {}}, false, false},
      {"its environment unreadable", {"git", elsewhere, git({}), {}, {}, {"environ"}}, true, true},
      {"its arguments unreadable", {"git", elsewhere, git({}), {}, {}, {"cmdline"}}, true, true},
      {"a zombie (no arguments)", {"git", repo, {}, {}, {}, {}}, false, false},
      {"its name unreadable: not known as Git", {"git", repo, git({}), {}, {}, {"comm"}}, false, false},
      {"ended before its working folder was read", {"git", repo, git({}), {}, {}, {}, {"cwd"}}, false, false},
      {"ended before its arguments were read",
       {"git", repo, git({}), {}, {}, {}, {"cmdline", "environ", "fd"}},
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder proc;
    lay_out(proc.path(), "4242", c.process);
    EXPECT_EQ(git_process_works_in(proc.path(), {repo, git_dir}, a_log), c.ours);
    EXPECT_EQ(git_process_works_in(proc.path(), {other, other + "/.git"}, a_log), c.others);
  }
}

// Another user's Git whose working folder and open files this user cannot read: judged by what
// can be read. It counts only where its command line (Git's folder options, any absolute path)
// or its environment, where readable, names the repository or a folder inside it; a Git at work
// in another folder is not waited on, the lock files guard the rest. Its user's rights on the
// folders looked at, read from its "status", and a reader's command line pass it over too.
// What is known of one that counts (number, user, command) is given for the sentence that says
// what is waited on.
TEST(LockHolders, AnotherUsersGitIsJudgedByWhatCanBeRead) {
  TempFolder dir;
  const std::string repo = dir / "repo", git_dir = repo + "/.git", elsewhere = dir / "tmp";
  for (const std::string& folder : {git_dir, elsewhere}) fs::create_directories(folder);
  for (const std::string& folder : {repo, git_dir})
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  const uid_t owner = ::geteuid();
  const std::string stranger = "Uid:\t54321\t54321\t54321\t54321\nGid:\t54321\t54321\t54321\t54321\nGroups:\t\n";
  const std::string same = "Uid:\t" + std::to_string(owner) + "\t" + std::to_string(owner) + "\t" +
                           std::to_string(owner) + "\t" + std::to_string(owner) + "\nGid:\t0\t0\t0\t0\n";
  const std::string root = "Uid:\t0\t0\t0\t0\nGid:\t0\t0\t0\t0\nGroups:\t0\n";
  const std::vector<std::string> hidden = {"cwd", "environ", "fd"};
  const std::vector<std::string> no_files = {"cwd", "fd"};
  struct Case {
    const char* name;
    FakeProcess process;
    bool counted;
    std::string command;
  };
  const Case cases[] = {
      {"a user who may not write the repository, naming it",
       {"git", elsewhere, {"git", "-C", repo, "gc"}, {}, {}, hidden, {}, stranger},
       false,
       ""},
      {"root at work in another folder",
       {"git", elsewhere, {"git", "commit", "-m", "x"}, {}, {}, hidden, {}, root},
       false,
       ""},
      {"root naming another folder",
       {"git", elsewhere, {"git", "-C", elsewhere, "gc"}, {}, {}, hidden, {}, root},
       false,
       ""},
      {"root naming the repository with -C",
       {"git", elsewhere, {"git", "-C", repo, "gc"}, {}, {}, hidden, {}, root},
       true,
       "git -C " + repo + " gc"},
      {"its user unknown, naming nothing", {"git", elsewhere, {"git", "gc"}, {}, {}, hidden, {}, ""}, false, ""},
      {"its user unknown, naming the git folder",
       {"git", elsewhere, {"git", "--git-dir=" + git_dir, "gc"}, {}, {}, hidden, {}, ""},
       true,
       "git --git-dir=" + git_dir + " gc"},
      {"the repository's own user, naming nothing",
       {"git", elsewhere, {"/usr/bin/git", "rebase", "main"}, {}, {}, hidden, {}, same},
       false,
       ""},
      {"a path inside the repository among its arguments",
       {"git", elsewhere, {"/usr/bin/git", "worktree", "add", repo + "/linked"}, {}, {}, hidden, {}, same},
       true,
       "git worktree add " + repo + "/linked"},
      {"its readable environment pointing at the git folder",
       {"git", elsewhere, {"git", "gc"}, {"GIT_DIR=" + git_dir}, {}, no_files, {}, root},
       true,
       "git gc"},
      {"its readable environment: started inside the repository",
       {"git", elsewhere, {"git", "gc"}, {"PWD=" + repo}, {}, no_files, {}, root},
       true,
       "git gc"},
      {"a reader by its command line",
       {"git", elsewhere, {"git", "-C", repo, "log"}, {}, {}, hidden, {}, same},
       false,
       ""},
      {"its command line unreadable too",
       {"git", elsewhere, {}, {}, {}, {"cwd", "environ", "fd", "cmdline"}, {}, same},
       false,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder proc;
    lay_out(proc.path(), "4242", c.process);
    const auto seen = git_process_working_in(proc.path(), {repo, git_dir}, a_log);
    EXPECT_EQ(seen.has_value(), c.counted);
    if (!seen) continue;
    EXPECT_EQ(seen->pid, 4242);
    EXPECT_EQ(seen->command, c.command);
  }
}

// A process that ends while it is looked at: its entries vanish, or read with an error, at any
// step. The look goes on with the next process, and a Git of the repository among them is seen.
TEST(LockHolders, AProcessThatEndsWhileItIsLookedAtIsPassedOver) {
  TempFolder dir;
  const std::string repo = dir / "repo";
  fs::create_directories(repo + "/.git");
  write(repo + "/.git/index.lock", "");
  const std::vector<std::string> all = {"comm", "cmdline", "environ", "cwd", "fd"};
  for (const bool a_holder_follows : {false, true}) {
    for (const std::string& entry : all) {
      SCOPED_TRACE(entry + (a_holder_follows ? ", a holder follows" : ""));
      TempFolder proc;
      // Short-lived processes listed first: one already gone, one whose entry fails to read, a
      // Git whose entry is gone by the time it is read.
      lay_out(proc.path(), "100", {"sh", repo, {"sh"}, {}, {}, {}, all});
      lay_out(proc.path(), "101", {"cat", repo, {"cat"}, {}, {}, {entry == "cwd" || entry == "fd" ? "comm" : entry}});
      lay_out(proc.path(), "102", {"git", repo, {"git", "commit"}, {}, {}, {}, {entry == "comm" ? "cwd" : entry}});
      if (a_holder_follows)
        lay_out(proc.path(), "103",
                {"git", dir.path(), {"git", "commit"}, {"GIT_DIR=repo/.git"}, {repo + "/.git/index.lock"}});
      bool held = false, open = false;
      EXPECT_NO_THROW(held = git_process_works_in(proc.path(), {repo}, a_log));
      EXPECT_NO_THROW(open = file_open_by_a_process(proc.path(), repo + "/.git/index.lock"));
      EXPECT_EQ(held, a_holder_follows);
      EXPECT_EQ(open, a_holder_follows);
    }
  }
}

TEST(LockHolders, FindsTheSubcommandAfterGitsOwnOptions) {
  struct Case {
    std::vector<std::string> args;
    std::size_t at;
  };
  const Case cases[] = {
      {{"status"}, 0},
      {{"-c", "a=b", "-C", "/r", "commit", "-m", "x"}, 4},
      {{"--git-dir", "/r/.git", "--work-tree", "/r", "log"}, 4},
      {{"--git-dir=/r/.git", "--no-pager", "--literal-pathspecs", "add"}, 3},
      {{"--namespace", "n", "--config-env", "a=B", "fetch"}, 4},
      {{"--no-pager"}, 1},
      {{"-C"}, 1},
      {{}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(git_subcommand_index(c.args), c.at) << c.args.size();
}

}  // namespace
}  // namespace tw::platform
