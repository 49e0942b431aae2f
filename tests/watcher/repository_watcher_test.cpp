// The repository watcher over real inotify: start and stop commands, the events they lead to,
// and the threads they leave behind.
#include "watcher/repository_watcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "../workspace/workspace_test_support.h"
#include "app/headless_app.h"
#include "platform/file_watcher.h"
#include "quiet_windows.h"
#include "watcher/change_filter.h"
#include "watcher/debounce.h"

namespace tw::watcher {
namespace {

using namespace tw::wstest;
using namespace std::chrono_literals;

int thread_count() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

class RepositoryWatcherTest : public ::testing::Test {
 protected:
  TempDir dir;
  HeadlessApp app;
  std::string repo = dir / "repo";

  void SetUp() override {
    fs::create_directories(repo);
    git(repo, {"init", "-q", "-b", "main"});
  }
  void TearDown() override { (void)app.call("stop_repository_watcher", Json::object()); }

  Result<Json> start(const std::string& path) { return app.call("start_repository_watcher", Json{{"repoPath", path}}); }
  std::vector<Json> payloads() {
    std::vector<Json> out;
    for (auto& [name, payload] : app.events())
      if (name == "repository-changed") out.push_back(payload);
    return out;
  }
  // Waits (at most a generous while) until `count` events have arrived.
  bool wait_for_events(std::size_t count) {
    return eventually([&] { return payloads().size() >= count; });
  }
};

TEST_F(RepositoryWatcherTest, AWorkingTreeChangeIsAnnouncedWithTheTrimmedPath) {
  ASSERT_TRUE(start("  " + repo + "\n"));
  write_file(repo + "/README.md", "hola");
  ASSERT_TRUE(wait_for_events(1));
  EXPECT_EQ(payloads()[0], Json(repo));
}

TEST_F(RepositoryWatcherTest, IgnoredChangesAnnounceNothing) {
  write_file(repo + "/node_modules/pkg/index.js", "");
  ASSERT_TRUE(start(repo));
  write_file(repo + "/.git/index", "x");
  write_file(repo + "/node_modules/pkg/index.js", "changed");
  write_file(repo + "/dist/app.js", "built");
  write_file(repo + "/.git/objects/ab/cd", "o");
  ASSERT_TRUE(let_quiet_windows_pass());
  EXPECT_TRUE(payloads().empty());
}

TEST_F(RepositoryWatcherTest, ReferencesAndFoldersCreatedLaterAreFollowed) {
  ASSERT_TRUE(start(repo));
  write_file(repo + "/.git/refs/heads/feature/x", "0000000000000000000000000000000000000000\n");
  ASSERT_TRUE(wait_for_events(1));
  // The new folders are themselves a change; once it is announced they are followed.
  fs::create_directories(repo + "/src/deep");
  ASSERT_TRUE(wait_for_events(2));
  write_file(repo + "/src/deep/file.txt", "x");
  EXPECT_TRUE(wait_for_events(3));
}

TEST_F(RepositoryWatcherTest, ABurstOfChangesIsAnnouncedOnce) {
  ASSERT_TRUE(start(repo));
  for (int i = 0; i < 10; ++i) write_file(repo + "/file" + std::to_string(i % 3) + ".txt", std::to_string(i));
  ASSERT_TRUE(wait_for_events(1));
  ASSERT_TRUE(let_quiet_windows_pass());
  EXPECT_EQ(payloads().size(), 1u);
}

TEST_F(RepositoryWatcherTest, StartRefusalsLeaveTheRunningWatcherInPlace) {
  ASSERT_TRUE(start(repo));
  write_file(dir / "plain", "x");
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {"", "El repositorio no tiene una ruta válida para observar."},
      {" \u3000\t", "El repositorio no tiene una ruta válida para observar."},
      {dir / "missing", "El repositorio ya no está disponible para la actualización automática."},
      {dir / "plain", "El repositorio ya no está disponible para la actualización automática."},
  };
  for (const Case& c : cases) {
    auto answer = start(c.path);
    ASSERT_FALSE(answer) << c.path;
    EXPECT_EQ(answer.error(), c.error);
  }
  write_file(repo + "/after.txt", "x");
  EXPECT_TRUE(wait_for_events(1));
}

TEST_F(RepositoryWatcherTest, OnlyTheTopFolderOfARepositoryIsWatched) {
  ASSERT_TRUE(start(repo));
  fs::create_directories(dir / "plain-folder");
  fs::create_directories(repo + "/sub");
  // Look-alikes: an empty ".git" folder, a ".git" file naming no repository.
  fs::create_directories(dir / "empty-dot-git/.git");
  write_file(dir / "stray-dot-git/.git", "gitdir: /nowhere\n");
  const std::string refusal = "La carpeta no es la raíz de un repositorio Git; no se puede observar.";
  for (const std::string& path : {std::string("/"), dir / "plain-folder", repo + "/sub", repo + "/.git", dir.path(),
                                  dir / "empty-dot-git", dir / "stray-dot-git"}) {
    auto answer = start(path);
    ASSERT_FALSE(answer) << path;
    EXPECT_EQ(answer.error(), refusal) << path;
    EXPECT_EQ(answer.error_kind(), ErrKind::Validation) << path;
  }
  // The watcher that was running goes on.
  write_file(repo + "/after.txt", "x");
  EXPECT_TRUE(wait_for_events(1));
  // The top folder named through a link, and a linked worktree, are repositories.
  fs::create_directory_symlink(repo, dir / "link");
  EXPECT_TRUE(start(dir / "link"));
  git(repo, {"commit", "-q", "--allow-empty", "-m", "uno"});
  git(repo, {"worktree", "add", "-q", dir / "linked"});
  auto linked = start(dir / "linked");
  EXPECT_TRUE(linked) << linked.error();
}

TEST_F(RepositoryWatcherTest, StopMatchesTheStoredPathExactly) {
  ASSERT_TRUE(start(" " + repo + " "));
  ASSERT_TRUE(app.call("stop_repository_watcher", Json{{"repoPath", " " + repo + " "}}));
  ASSERT_TRUE(app.call("stop_repository_watcher", Json{{"repoPath", dir / "other"}}));
  write_file(repo + "/a.txt", "x");
  ASSERT_TRUE(wait_for_events(1));  // still running
  auto stopped = app.call("stop_repository_watcher", Json{{"repoPath", repo}});
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(stopped.value().is_null());
  const std::size_t before = payloads().size();
  write_file(repo + "/b.txt", "x");
  ASSERT_TRUE(let_quiet_windows_pass());
  EXPECT_EQ(payloads().size(), before);
}

TEST_F(RepositoryWatcherTest, StartsAndStopsLeaveNoThreadBehind) {
  // The commands run on this thread, so only the watchers' own threads come and go (a pool
  // thread would linger a few seconds after its last job).
  app.run_pool_work_inline();
  const int baseline = thread_count();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(start(repo));  // each start replaces the last
  EXPECT_EQ(thread_count(), baseline + 2);               // one debounce thread, one change reader
  // A stop while a change is pending returns without waiting for the quiet window.
  write_file(repo + "/pending.txt", "x");
  ASSERT_TRUE(app.call("stop_repository_watcher", Json{{"repoPath", nullptr}}));
  EXPECT_EQ(thread_count(), baseline);
  ASSERT_TRUE(app.call("stop_repository_watcher", Json::object()));  // nothing to stop
}

TEST_F(RepositoryWatcherTest, AWatcherLetGoWithoutAStopEndsItsThreads) {
  const int baseline = thread_count();
  auto watcher = RepositoryWatcher::start(repo, fs::canonical(repo).string(), [](const std::string&) {});
  ASSERT_TRUE(watcher) << watcher.error();
  EXPECT_EQ(thread_count(), baseline + 2);
  watcher = Err("released");
  EXPECT_EQ(thread_count(), baseline);
}

TEST_F(RepositoryWatcherTest, NoChangeWatcherAvailableIsAStartFailure) {
  rlimit old_limit{};
  ::getrlimit(RLIMIT_NOFILE, &old_limit);
  // Take every descriptor the lowered limit allows, so inotify cannot get one.
  rlimit low = old_limit;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> taken;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) taken.push_back(fd);
  auto answer = start(repo);
  for (int fd : taken) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &old_limit);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "No se pudo iniciar la actualización automática: Too many open files");
}

// Nests `levels` folders called `name` below `top`, each made relative to the one above, so
// the innermost absolute path can be longer than the system allows; or removes them again.
void nest_folders(const std::string& top, const std::string& name, int levels, bool remove) {
  std::vector<int> fds{::open(top.c_str(), O_RDONLY | O_DIRECTORY)};
  for (int i = 0; i < levels; ++i) {
    if (!remove) {
      ASSERT_EQ(::mkdirat(fds.back(), name.c_str(), 0700), 0);
    }
    int next = ::openat(fds.back(), name.c_str(), O_RDONLY | O_DIRECTORY);
    if (next < 0) break;
    fds.push_back(next);
  }
  for (std::size_t i = fds.size(); i-- > 0;) {
    if (remove && i + 1 < fds.size()) ::unlinkat(fds[i], name.c_str(), AT_REMOVEDIR);
    ::close(fds[i]);
  }
}

TEST_F(RepositoryWatcherTest, AFolderThatCannotBeWatchedIsAWatchFailure) {
  const std::string name(200, 'd');
  nest_folders(repo, name, 25, false);  // about 5,000 bytes of path
  auto answer = start(repo);
  nest_folders(repo, name, 25, true);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().rfind("No se pudo observar el repositorio: File name too long", 0), 0u) << answer.error();
}

TEST(FileWatcher, FollowsOnlyTheFoldersItIsAllowedTo) {
  TempDir dir;
  for (const char* folder : {"src/a", ".git/objects/ab", ".git/refs/heads", "node_modules/x/y", "dist"})
    fs::create_directories(dir / folder);
  auto watcher = platform::create_file_watcher([](platform::FileEvent) {});
  ASSERT_TRUE(watcher);
  const std::string root = dir.path();
  ASSERT_TRUE(
      watcher.value()->watch_recursive(root, [&](const std::string& f) { return folder_worth_watching(root, f); }));
  // root, src, src/a, .git, .git/refs, .git/refs/heads
  EXPECT_EQ(watcher.value()->watched_folders(), 6u);
}

}  // namespace
}  // namespace tw::watcher
