// Git's own lock files left in a repository: every refusal they cause is of kind Locked and
// names the file and whether a Git still holds it; a lock left by a Git this application started
// and that was killed can be removed, once everything is checked again, and no other can.
#include "git/lock_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "../support/eventually.h"
#include "git/lock_retry.h"
#include "git/run_journal.h"
#include "git/runner.h"
#include "git_test_support.h"

namespace tw::git {
namespace {

using namespace gittest;
using testsupport::eventually;

// Keeps a file open for as long as it lives, as a Git that holds its lock does.
class OpenFile {
 public:
  explicit OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) { EXPECT_GE(fd_, 0); }
  ~OpenFile() { ::close(fd_); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

 private:
  int fd_;
};

// The journal pointed at a folder of the test, and off again afterwards.
class JournalFolder {
 public:
  explicit JournalFolder(std::string folder) : folder_(std::move(folder)) { set_run_journal_folder(folder_); }
  ~JournalFolder() { set_run_journal_folder(""); }
  std::size_t records() const { return run_records().size(); }
  // A record of a run whose process of ours died while Git ran in `where`.
  void add_orphan(const std::string& where, std::time_t started) const {
    fs::create_directories(folder_);
    write_file(folder_ + "/2147483000-1.run", "2147483000 1 " + std::to_string(started) + " running\n" + where);
  }
  // A record of a run in `where` that was killed, marked so at `ended`.
  void add_killed(const std::string& where, std::time_t started, std::time_t ended) const {
    fs::create_directories(folder_);
    const std::string file = folder_ + "/2147483001-1.run";
    write_file(file, "2147483001 1 " + std::to_string(started) + " killed\n" + where);
    const struct timespec times[2] = {{ended, 0}, {ended, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  }

 private:
  std::string folder_;
};

// main with one commit ahead of "side"'s base, and "side" with a commit of its own.
std::string repository_with_side(const TempDir& dir) {
  const std::string repo = dir / "repo";
  init_repo(repo);
  commit_files(repo, {{"a.txt", "a\n"}}, "first");
  git_out(repo, {"branch", "side"});
  git_out(repo, {"switch", "-q", "side"});
  commit_files(repo, {{"s.txt", "s\n"}}, "side");
  git_out(repo, {"switch", "-q", "main"});
  commit_files(repo, {{"a.txt", "a\nb\n"}}, "second");
  return repo;
}

TEST(LockRefusal, EveryLockFileRefusalNamesTheFileAndItsHolder) {
  struct Case {
    const char* name;
    std::string lock;  // relative to the repository
    GitArgs args;
    bool dirty;  // a change to a.txt, staged
  };
  const Case cases[] = {
      {"commit, index", ".git/index.lock", {"commit", "-m", "x"}, true},
      {"stash, index (Git says nothing)", ".git/index.lock", {"stash", "push"}, true},
      {"rebase, index", ".git/index.lock", {"rebase", "side"}, false},
      {"commit, HEAD", ".git/HEAD.lock", {"commit", "-m", "x"}, true},
      {"rebase, HEAD", ".git/HEAD.lock", {"rebase", "side"}, false},
      {"commit, branch", ".git/refs/heads/main.lock", {"commit", "-m", "x"}, true},
      {"branch deletion, packed references", ".git/packed-refs.lock", {"branch", "-D", "side"}, false},
  };
  for (const bool held : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (held ? ", held" : ", left behind"));
      TempDir dir;
      const std::string repo = repository_with_side(dir);
      git_out(repo, {"pack-refs", "--all"});
      if (c.dirty) {
        write_file(repo + "/a.txt", "changed\n");
        git_out(repo, {"add", "a.txt"});
      }
      const std::string head_before = head(repo);
      write_file(repo + "/" + c.lock, "");
      std::optional<OpenFile> holder;
      if (held) holder.emplace(repo + "/" + c.lock);

      auto run = run_git(system_git(), repo, c.args);
      ASSERT_FALSE(run.ok());
      EXPECT_EQ(run.error_kind(), ErrKind::Locked);
      EXPECT_EQ(run.error(), lock_refusal_sentence(c.lock, held));
      EXPECT_NE(run.error().find("«" + c.lock + "»"), std::string::npos);
      EXPECT_EQ(head(repo), head_before);
      EXPECT_TRUE(fs::exists(repo + "/" + c.lock));
    }
  }
  EXPECT_NE(lock_refusal_sentence(".git/index.lock", false).find("ningún proceso de Git lo tiene"), std::string::npos);
}

// Another Git (a `git status` run beside the application) held the lock when ours was refused,
// and has ended and removed it by the time the refusal is told: nobody is sent to remove it.
TEST(LockRefusal, ALockGoneByTheTimeTheRefusalIsToldWasHeld) {
  TempDir dir;
  const std::string repo = repository_with_side(dir);
  for (const std::string& lock : {repo + "/.git/index.lock", std::string(".git/index.lock")}) {
    SCOPED_TRACE(lock);
    const Err refused = lock_refusal(
        Err::git("Git falló.", 1, "fatal: Unable to create '" + lock + "': File exists.\n\nAnother git process"), repo);
    EXPECT_EQ(refused.kind, ErrKind::Locked);
    EXPECT_EQ(refused.message, lock_refusal_sentence(".git/index.lock", true));
  }
}

TEST(LockRefusal, ALockNobodyHoldsIsNotWaitedFor) {
  TempDir dir;
  const std::string repo = repository_with_side(dir);
  write_file(repo + "/a.txt", "changed\n");
  write_file(repo + "/.git/index.lock", "");
  const auto began = std::chrono::steady_clock::now();
  auto run = run_git(system_git(), repo, {"add", "--", "a.txt"});
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_EQ(run.error_kind(), ErrKind::Locked);
  // Waiting would take all the pauses, about three seconds; a lock nobody holds gets none.
  std::chrono::milliseconds pauses{0};
  for (auto pause : index_lock_pauses()) pauses += pause;
  EXPECT_LT(took, pauses);
}

TEST(LockRefusal, ParsesTheLockGitNamesAndShowsItFromTheGitFolder) {
  EXPECT_EQ(refused_lock_file("fatal: Unable to create '/r/.git/index.lock': File exists.\n\nAnother git"),
            "/r/.git/index.lock");
  EXPECT_EQ(refused_lock_file("error: cannot lock ref 'HEAD': Unable to create '/r o/.git/refs/heads/a b.lock': "
                              "File exists.\n"),
            "/r o/.git/refs/heads/a b.lock");
  EXPECT_EQ(refused_lock_file("fatal: Unable to create '/r/.git/objects/x': File exists."), std::nullopt);
  EXPECT_EQ(refused_lock_file("error: Unable to write index."), std::nullopt);
  EXPECT_EQ(lock_display_name("/r/.git/refs/heads/main.lock", "/r"), ".git/refs/heads/main.lock");
  EXPECT_EQ(lock_display_name("/r/.git/worktrees/w/index.lock", "/elsewhere"), ".git/worktrees/w/index.lock");
  EXPECT_EQ(lock_display_name("/srv/bare.git/HEAD.lock", "/srv/bare.git"), "HEAD.lock");
}

// The locks a run takes by what it writes: a lock nobody holds refuses it, from the main worktree
// or from a linked one (whose shared locks are in the main git folder); one a live process
// holds is left for the run to meet and wait for.
TEST(LockRefusal, EachKindOfWriteLooksForTheLocksItTakes) {
  struct Case {
    const char* lock;  // relative to the main git folder
    std::vector<LockSet> refused_by;
  };
  const std::vector<Case> cases = {
      {"index.lock", {LockSet::Index, LockSet::All}},
      {"worktrees/linked/index.lock", {}},
      {"HEAD.lock", {LockSet::References, LockSet::All}},
      {"refs/heads/side.lock", {LockSet::References, LockSet::All}},
      {"packed-refs.lock", {LockSet::Stash, LockSet::References, LockSet::All}},
      {"config.lock", {LockSet::References, LockSet::All}},
      {"refs/stash.lock", {LockSet::Stash, LockSet::References, LockSet::All}},
      {"logs/refs/stash.lock", {LockSet::Stash, LockSet::All}},
      {"MERGE_MSG.lock", {LockSet::All}},
      {"sequencer/todo.lock", {LockSet::All}},
  };
  TempDir dir;
  const std::string repo = repository_with_side(dir);
  const std::string linked = dir / "linked";
  git_out(repo, {"worktree", "add", "-q", "-b", "enlazada", linked});
  for (const Case& c : cases) {
    const std::string path = repo + "/.git/" + c.lock;
    write_file(path, "");
    for (const LockSet set : {LockSet::Index, LockSet::Stash, LockSet::References, LockSet::All}) {
      const bool refused = std::find(c.refused_by.begin(), c.refused_by.end(), set) != c.refused_by.end();
      SCOPED_TRACE(std::string(c.lock) + ", set " + std::to_string(static_cast<int>(set)));
      auto main = refuse_left_locks(repo, set);
      EXPECT_EQ(main.ok(), !refused);
      if (!main) {
        EXPECT_EQ(main.error(), lock_refusal_sentence(".git/" + std::string(c.lock), false));
      }
      // From the linked worktree, what all worktrees share refuses alike; the main worktree's
      // own index and HEAD do not, and its own index would be the linked one's.
      const bool own_of_main = std::string(c.lock) == "index.lock" || std::string(c.lock) == "HEAD.lock" ||
                               std::string(c.lock) == "MERGE_MSG.lock" || std::string(c.lock).starts_with("sequencer/");
      const bool linked_own = std::string(c.lock).starts_with("worktrees/linked/");
      const bool from_linked = linked_own ? (set == LockSet::Index || set == LockSet::All) : refused && !own_of_main;
      EXPECT_EQ(refuse_left_locks(linked, set).ok(), !from_linked);
    }
    {
      OpenFile holder(path);
      EXPECT_TRUE(refuse_left_locks(repo, LockSet::All)) << "a held lock is the run's to meet";
    }
    fs::remove(path);
  }
}

// The lock a killed `git commit` leaves: its run keeps its record, the lock is offered for
// removal, its removal lets the next commit through, and the record goes with it.
TEST(StaleLocks, ALockLeftByAKilledGitOfOursCanBeRemoved) {
  TempDir dir;
  const std::string repo = repository_with_side(dir);
  JournalFolder journal(dir / "journal");
  const std::string marks = dir / "marks";
  fs::create_directories(marks);
  write_file(repo + "/.git/hooks/pre-commit",
             "#!/bin/sh\necho $PPID > '" + marks + "/git.pid'\nwhile :; do sleep 1; done\n");
  fs::permissions(repo + "/.git/hooks/pre-commit", fs::perms::owner_all);
  write_file(repo + "/a.txt", "changed\n");
  git_out(repo, {"add", "a.txt"});

  std::thread killer([&] {
    ASSERT_TRUE(eventually([&] { return fs::exists(marks + "/git.pid") && !read_file(marks + "/git.pid").empty(); }));
    const pid_t git = static_cast<pid_t>(std::stol(read_file(marks + "/git.pid")));
    ::kill(-::getpgid(git), SIGKILL);
  });
  // With -a, Git keeps the index locked while the hook runs.
  auto killed = run_git(system_git(), repo, {"commit", "-a", "-m", "x"});
  killer.join();
  ASSERT_FALSE(killed.ok());
  ASSERT_TRUE(fs::exists(repo + "/.git/index.lock"));
  EXPECT_EQ(journal.records(), 1u);

  auto locks = find_lock_files(repo, system_git());
  ASSERT_TRUE(locks.ok()) << locks.error();
  ASSERT_EQ(locks.value().size(), 1u);
  EXPECT_EQ(locks.value()[0].name, ".git/index.lock");
  EXPECT_FALSE(locks.value()[0].held);
  EXPECT_TRUE(locks.value()[0].left_by_us);

  auto refused = run_git(system_git(), repo, {"commit", "-m", "x"});
  EXPECT_EQ(refused.error_kind(), ErrKind::Locked);
  EXPECT_EQ(refused.error(), lock_refusal_sentence(".git/index.lock", false));

  ASSERT_TRUE(remove_stale_lock(repo, ".git/index.lock", system_git()).ok());
  EXPECT_FALSE(fs::exists(repo + "/.git/index.lock"));
  EXPECT_EQ(journal.records(), 0u);
  fs::remove(repo + "/.git/hooks/pre-commit");
  EXPECT_TRUE(run_git(system_git(), repo, {"commit", "-m", "x"}).ok());
}

TEST(StaleLocks, RunsThatEndByThemselvesLeaveNoRecord) {
  TempDir dir;
  const std::string repo = repository_with_side(dir);
  JournalFolder journal(dir / "journal");
  EXPECT_TRUE(run_git(system_git(), repo, {"branch", "other"}).ok());
  EXPECT_FALSE(run_git(system_git(), repo, {"branch", "-d", "missing"}).ok());
  EXPECT_TRUE(run_git(system_git(), repo, {"status"}).ok());
  EXPECT_EQ(journal.records(), 0u);
}

TEST(StaleLocks, RecordsOfInterruptedRunsThatLeftNoLockAreDropped) {
  TempDir dir;
  const std::string repo = repository_with_side(dir);
  JournalFolder journal(dir / "journal");
  journal.add_orphan(repo, std::time(nullptr));
  write_file(repo + "/.git/index.lock", "");
  ASSERT_TRUE(find_lock_files(repo, system_git()).ok());
  EXPECT_EQ(journal.records(), 1u);
  fs::remove(repo + "/.git/index.lock");
  auto none = find_lock_files(repo, system_git());
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none.value().empty());
  EXPECT_EQ(journal.records(), 0u);
}

// A Git working on the repository from another folder, held by its reference-transaction hook
// while its lock files are prepared.
class HeldUpdate {
 public:
  HeldUpdate(const std::string& repo, const std::string& marks, platform::ChildSpec spec) : marks_(marks) {
    fs::create_directories(marks_);
    write_file(repo + "/.git/hooks/reference-transaction", "#!/bin/sh\nif [ \"$1\" = prepared ]; then\n  touch '" +
                                                               marks_ + "/prepared'\n  while [ ! -e '" + marks_ +
                                                               "/release' ]; do sleep 0.05; done\nfi\n");
    fs::permissions(repo + "/.git/hooks/reference-transaction", fs::perms::owner_all);
    live_ = std::thread([this, spec = std::move(spec)] {
      outcome_ = platform::run_child(spec);
      write_file(marks_ + "/ended", "");
    });
  }
  ~HeldUpdate() { end(); }
  HeldUpdate(const HeldUpdate&) = delete;
  HeldUpdate& operator=(const HeldUpdate&) = delete;

  bool prepared() const {
    return eventually([&] { return fs::exists(marks_ + "/prepared") || fs::exists(marks_ + "/ended"); }) &&
           !fs::exists(marks_ + "/ended");
  }
  // Lets Git go on, and waits for it; its outcome.
  const platform::ChildOutcome& end() {
    if (live_.joinable()) {
      write_file(marks_ + "/release", "");
      live_.join();
    }
    return outcome_;
  }

 private:
  std::string marks_;
  std::thread live_;
  platform::ChildOutcome outcome_;
};

TEST(StaleLocks, ALockOfALiveGitWorkingFromAnotherFolderIsHeld) {
  struct Case {
    const char* name;
    bool option;           // the git folder named by --git-dir, else by GIT_DIR
    bool from_the_parent;  // the git folder named relative to the parent folder, run there
  };
  const Case cases[] = {
      {"--git-dir", true, false},
      {"GIT_DIR", false, false},
      {"GIT_DIR, relative", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string repo = repository_with_side(dir);
    const std::string elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    const std::string first = trimmed(git_out(repo, {"rev-parse", "HEAD~1"}));
    JournalFolder journal(dir / "journal");
    // An earlier run of ours in the repository was interrupted.
    journal.add_orphan(repo, std::time(nullptr) - 5);

    platform::ChildSpec spec;
    spec.program = platform::find_git_executable();
    spec.cwd = c.from_the_parent ? dir.path() : elsewhere;
    const std::string git_dir = c.from_the_parent ? "repo/.git" : repo + "/.git";
    if (c.option) spec.args = {"--git-dir=" + git_dir};
    spec.args.insert(spec.args.end(), {"update-ref", "HEAD", first});
    spec.env_remove = {"GIT_DIR", "GIT_WORK_TREE", "GIT_COMMON_DIR"};
    spec.env_set = {{"GIT_CONFIG_NOSYSTEM", "1"}, {"GIT_CONFIG_GLOBAL", "/dev/null"}};
    if (!c.option) spec.env_set.emplace_back("GIT_DIR", git_dir);
    HeldUpdate live(repo, dir / "marks", spec);
    ASSERT_TRUE(live.prepared());

    auto locks = find_lock_files(repo, system_git());
    ASSERT_TRUE(locks.ok()) << locks.error();
    std::vector<std::string> names;
    for (const LockFile& lock : locks.value()) {
      names.push_back(lock.name);
      EXPECT_TRUE(lock.held) << lock.name;
      EXPECT_FALSE(lock.left_by_us) << lock.name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{".git/HEAD.lock", ".git/refs/heads/main.lock"}));
    for (const std::string& name : names) {
      auto removed = remove_stale_lock(repo, name, system_git());
      ASSERT_FALSE(removed.ok()) << name;
      EXPECT_EQ(removed.error_kind(), ErrKind::Locked);
      EXPECT_EQ(removed.error(), lock_refusal_sentence(name, true));
      EXPECT_TRUE(fs::exists(repo + "/" + name));
    }

    // Once it ends, its update is done and nothing is left.
    const platform::ChildOutcome& ended = live.end();
    EXPECT_EQ(ended.exit_code, 0) << ended.err;
    EXPECT_EQ(head(repo), first);
    auto after = find_lock_files(repo, system_git());
    ASSERT_TRUE(after.ok());
    EXPECT_TRUE(after.value().empty());
    EXPECT_EQ(journal.records(), 0u);
  }
}

TEST(StaleLocks, OnlyAnUnheldLockLeftByOurInterruptedGitIsRemoved) {
  enum class Record {
    None,
    Orphan,         // a run of ours in the repository, its process gone
    LateOrphan,     // the same, started after the lock was written
    Killed,         // a run of ours killed just now
    KilledEarlier,  // a run of ours killed a minute before the lock was written
  };
  struct Case {
    const char* name;
    std::string lock;
    Record record;
    bool held;
    std::string asked;  // the name given to the removal
    ErrKind refusal;    // Other: removed
  };
  const Case cases[] = {
      {"ours, nobody holds it", ".git/HEAD.lock", Record::Orphan, false, ".git/HEAD.lock", ErrKind::Other},
      {"ours, a branch", ".git/refs/heads/main.lock", Record::Orphan, false, ".git/refs/heads/main.lock",
       ErrKind::Other},
      {"ours, killed", ".git/HEAD.lock", Record::Killed, false, ".git/HEAD.lock", ErrKind::Other},
      {"ours but held", ".git/index.lock", Record::Orphan, true, ".git/index.lock", ErrKind::Locked},
      {"no record of ours", ".git/index.lock", Record::None, false, ".git/index.lock", ErrKind::Validation},
      {"written before our run", ".git/index.lock", Record::LateOrphan, false, ".git/index.lock", ErrKind::Validation},
      {"written after our run was killed", ".git/index.lock", Record::KilledEarlier, false, ".git/index.lock",
       ErrKind::Validation},
      {"a file that is no lock", ".git/index.lock", Record::Orphan, false, "a.txt", ErrKind::NotFound},
      {"outside the git folder", ".git/index.lock", Record::Orphan, false, "../outside.lock", ErrKind::NotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string repo = repository_with_side(dir);
    JournalFolder journal(dir / "journal");
    write_file(dir / "outside.lock", "");
    write_file(repo + "/" + c.lock, "");
    const std::time_t now = std::time(nullptr);
    if (c.record == Record::Orphan) journal.add_orphan(repo, now - 5);
    if (c.record == Record::LateOrphan) journal.add_orphan(repo, now + 3600);
    if (c.record == Record::Killed) journal.add_killed(repo, now - 5, now);
    if (c.record == Record::KilledEarlier) journal.add_killed(repo, now - 120, now - 60);
    std::optional<OpenFile> holder;
    if (c.held) holder.emplace(repo + "/" + c.lock);

    auto removed = remove_stale_lock(repo, c.asked, system_git());
    if (c.refusal == ErrKind::Other) {
      EXPECT_TRUE(removed.ok()) << removed.error();
      EXPECT_FALSE(fs::exists(repo + "/" + c.lock));
    } else {
      ASSERT_FALSE(removed.ok());
      EXPECT_EQ(removed.error_kind(), c.refusal) << removed.error();
      EXPECT_TRUE(fs::exists(repo + "/" + c.lock));
    }
    EXPECT_TRUE(fs::exists(dir / "outside.lock"));
    EXPECT_TRUE(fs::exists(repo + "/a.txt"));
  }
}

}  // namespace
}  // namespace tw::git
