// Which thread runs a command, and in which order: sync calls of one repository keep their
// order and never run beside another write to it, calls of different repositories run side
// by side, no body that runs Git runs where the call arrives, and the rows that do run there
// are the memory-only ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "../git/git_test_support.h"
#include "app/headless_app.h"
#include "app/managed_states.h"
#include "background/memory_only.h"
#include "git/runner.h"
#include "watcher/watcher_manager.h"

namespace tw {
namespace {

using namespace tw::gittest;

// What the bodies below did, in order, and a gate the test opens.
struct Journal {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> entries;
  bool open = false;

  void note(const std::string& entry) {
    std::lock_guard lock(mutex);
    entries.push_back(entry);
    changed.notify_all();
  }
  bool has(const std::string& entry) {
    std::lock_guard lock(mutex);
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
  }
  // Waits for the gate; false when it stayed shut for a minute (the test is failing then).
  bool pass_gate() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), [this] { return open; });
  }
  void open_gate() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  std::size_t position(const std::string& entry) {
    std::lock_guard lock(mutex);
    return static_cast<std::size_t>(std::find(entries.begin(), entries.end(), entry) - entries.begin());
  }
};

Journal* g_journal = nullptr;

// Notes its start, waits at the gate when its tag says so, notes its end.
Result<Json> journaled(const CommandContext& ctx) {
  const std::string tag = ctx.args.str("tag");
  g_journal->note(tag + " start");
  if (tag.rfind("held", 0) == 0 && !g_journal->pass_gate()) return Err("the gate never opened");
  g_journal->note(tag + " end");
  return Json(tag);
}

constexpr CommandDef kSyncWrite{
    "sync_write", Mode::Sync, {}, {{"repoPath", ArgType::Repo}, {"tag", ArgType::String}}, &journaled, Writes::Nothing};
constexpr CommandDef kPoolWrite{
    "pool_write",    Mode::AsyncPool,  {}, {{"repoPath", ArgType::Repo}, {"tag", ArgType::String}}, &journaled,
    Writes::Nothing, Runs::WorkerWrite};
constexpr CommandDef kPoolRead{"pool_read", Mode::AsyncPool,
                               {},          {{"repoPath", ArgType::Repo}, {"tag", ArgType::String}},
                               &journaled,  Writes::Nothing};

// Starts one command as a window's call would; its answer lands in `answers` on the main queue.
void start(HeadlessApp& app, const CommandDef& def, Json args, std::vector<Result<Json>>& answers) {
  CommandRequest request;
  request.name = std::string(def.name);
  request.args = std::move(args);
  request.respond = [&app, &answers](Result<Json> result) {
    auto shared = std::make_shared<Result<Json>>(std::move(result));
    app.post_to_main([&answers, shared] { answers.push_back(std::move(*shared)); });
  };
  run_command(def, app, request);
}

struct TwoRepositories {
  TempDir dir;
  std::string one = dir / "one";
  std::string two = dir / "two";
  TwoRepositories() {
    init_repo(one);
    init_repo(two);
  }
};

struct OrderCase {
  const char* name;
  const CommandDef* first;   // held at the gate until the test opens it
  const CommandDef* second;  // called for the same repository while the first is held
  bool second_may_overlap;
};

// A held call of one repository, a second call of the same repository, then a call of another
// repository that must answer while the first is still held; the gate opens only then.
TEST(CommandOrder, SameRepositoryWaitsItsTurnOtherRepositoriesGoOn) {
  const OrderCase cases[] = {
      {"two sync calls keep their order", &kSyncWrite, &kSyncWrite, false},
      {"a sync write waits for a pool write", &kPoolWrite, &kSyncWrite, false},
      {"a pool write waits for a sync write", &kSyncWrite, &kPoolWrite, false},
      {"a pool read does not wait for a sync write", &kSyncWrite, &kPoolRead, true},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    TwoRepositories repos;
    Journal journal;
    g_journal = &journal;
    HeadlessApp app;
    std::vector<Result<Json>> answers;
    start(app, *c.first, Json{{"repoPath", repos.one}, {"tag", "held"}}, answers);
    app.run_until([&] { return journal.has("held start") || !answers.empty(); });
    ASSERT_TRUE(journal.has("held start"));
    // The same repository spelled another way (a trailing slash) shares its turn.
    start(app, *c.second, Json{{"repoPath", repos.one + "/"}, {"tag", "second"}}, answers);
    start(app, kSyncWrite, Json{{"repoPath", repos.two}, {"tag", "elsewhere"}}, answers);
    app.run_until([&] { return journal.has("elsewhere end") || answers.size() >= 3; });
    EXPECT_FALSE(journal.has("held end")) << "the call of another repository waited for the held one";
    if (c.second_may_overlap) app.run_until([&] { return journal.has("second end") || answers.size() >= 3; });
    journal.open_gate();
    app.run_until([&] { return answers.size() == 3; });
    for (const auto& answer : answers) EXPECT_TRUE(answer.ok()) << answer.error();
    if (c.second_may_overlap)
      EXPECT_LT(journal.position("second end"), journal.position("held end"));
    else
      EXPECT_GT(journal.position("second start"), journal.position("held end"));
    g_journal = nullptr;
  }
}

// Many sync calls of one repository, sent at once, run in the order they were sent.
TEST(CommandOrder, SyncCallsOfOneRepositoryRunInArrivalOrder) {
  TwoRepositories repos;
  Journal journal;
  g_journal = &journal;
  HeadlessApp app;
  std::vector<Result<Json>> answers;
  std::vector<std::string> sent;
  for (int i = 0; i < 20; ++i) {
    sent.push_back(std::to_string(i) + " start");
    sent.push_back(std::to_string(i) + " end");
    start(app, kSyncWrite, Json{{"repoPath", i % 2 ? repos.one : repos.one + "/."}, {"tag", std::to_string(i)}},
          answers);
  }
  app.run_until([&] { return answers.size() == 20; });
  EXPECT_EQ(journal.entries, sent);
  g_journal = nullptr;
}

// The watcher's start and stop share one queue: a stop sent right after a start stops the
// watcher that start made, and both answer.
TEST(CommandOrder, AWatcherStopSentAfterItsStartFindsItStarted) {
  TwoRepositories repos;
  HeadlessApp app;
  std::vector<Result<Json>> answers;
  for (const char* name : {"start_repository_watcher", "stop_repository_watcher"}) {
    CommandRequest request;
    request.name = name;
    request.args = Json{{"repoPath", repos.one}};
    request.respond = [&app, &answers](Result<Json> result) {
      auto shared = std::make_shared<Result<Json>>(std::move(result));
      app.post_to_main([&answers, shared] { answers.push_back(std::move(*shared)); });
    };
    ASSERT_TRUE(invoke_handler(app, request));
  }
  app.run_until([&] { return answers.size() == 2; });
  for (const auto& answer : answers) EXPECT_TRUE(answer.ok()) << answer.error();
  auto slot = app.states().find<RepositoryWatcherManager>()->lock();
  ASSERT_TRUE(slot);
  EXPECT_EQ((*slot)->active, nullptr);
}

Result<Json> runs_git(const CommandContext& ctx) {
  auto top = git::run_git(git::system_git(), ctx.args.str("folder"), {"rev-parse", "--show-toplevel"});
  if (!top) return top.err();
  return Json(git::trim_git_output(top.value()));
}

constexpr CommandDef kGitInPlace{"git_in_place", Mode::Sync,      {},           {{"folder", ArgType::String}},
                                 &runs_git,      Writes::Nothing, Runs::InPlace};
constexpr CommandDef kGitOnWorker{"git_on_worker", Mode::Sync,     {}, {{"folder", ArgType::String}},
                                  &runs_git,       Writes::Nothing};

Result<Json> call(HeadlessApp& app, const CommandDef& def, Json args) {
  std::vector<Result<Json>> answers;
  start(app, def, std::move(args), answers);
  app.run_until([&] { return !answers.empty(); });
  return answers.front();
}

// A body that runs Git, placed where the call arrives, is refused there and the refusal is
// counted; the same body on a worker runs.
TEST(MainThread, GitIsRefusedWhereTheCallArrives) {
  TempDir dir;
  init_repo(dir.path());
  HeadlessApp app;
  const std::size_t before = blocking_refusals();
  auto refused = call(app, kGitInPlace, Json{{"folder", dir.path()}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "No se pudo ejecutar Git: " + blocking_refused_text("Git"));
  EXPECT_EQ(blocking_refusals(), before + 1);
  auto ran = call(app, kGitOnWorker, Json{{"folder", dir.path()}});
  ASSERT_TRUE(ran.ok()) << ran.error();
  EXPECT_EQ(blocking_refusals(), before + 1);
}

// The window's calls are dispatched inside a MemoryOnlyScope (bridge.cpp): the commands that
// run Git, reach the network or walk the tree answer from their workers all the same.
TEST(MainThread, CommandsThatRunGitAnswerWhenCalledFromTheWindowsThread) {
  TempDir dir;
  const std::string repo = dir / "repo";
  init_repo(repo);
  commit_files(repo, {{"a.txt", "a\n"}}, "first");
  git_out(repo, {"branch", "tema"});
  const std::string head = trimmed(git_out(repo, {"rev-parse", "HEAD"}));
  const struct {
    const char* name;
    Json args;
  } cases[] = {
      {"checkout_branch", Json{{"repoPath", repo}, {"name", "tema"}}},
      {"compare_branches", Json{{"repoPath", repo}, {"leftBranch", "main"}, {"rightBranch", "tema"}}},
      {"get_commit_file_diff", Json{{"repoPath", repo}, {"commitHash", head}, {"filePath", "a.txt"}}},
      {"create_worktree",
       Json{{"repoPath", repo}, {"path", dir / "otra"}, {"branch", "nueva"}, {"createBranch", true}}},
      {"start_repository_watcher", Json{{"repoPath", repo}}},
      {"stop_repository_watcher", Json{{"repoPath", repo}}},
  };
  HeadlessApp app;
  const std::size_t before = blocking_refusals();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Result<Json>> answer;
    {
      MemoryOnlyScope window_thread;
      app.start(c.name, c.args, "main", [&](Result<Json> r) { answer.emplace(std::move(r)); });
    }
    app.run_until([&] { return answer.has_value(); });
    EXPECT_TRUE(answer->ok()) << answer->error();
  }
  EXPECT_EQ(blocking_refusals(), before);
}

// The rows that run where the call arrives: sync commands that only read or change the
// application's memory. Each runs here, with Git refused, without a refusal.
TEST(MainThread, OnlyMemoryOnlyRowsRunInPlace) {
  const std::map<std::string_view, Json> memory_only = {
      {"oauth_broker_configured", Json::object()},
      {"close_update", Json{{"rid", 12345}}},
      {"interrupt_terminal_command", Json{{"sessionId", "terminal-404"}}},
  };
  std::set<std::string_view> in_place;
  HeadlessApp app;
  const std::size_t before = blocking_refusals();
  for (const CommandDef& def : command_table()) {
    SCOPED_TRACE(std::string(def.name));
    if (def.runs == Runs::WorkerWrite) {
      EXPECT_EQ(def.mode, Mode::AsyncPool);
      EXPECT_TRUE(std::any_of(def.args.begin(), def.args.end(), [](const ArgSpec& a) {
        return a.type == ArgType::Repo;
      })) << "a write turn needs a repository argument";
    }
    if (def.runs != Runs::InPlace) continue;
    in_place.insert(def.name);
    EXPECT_EQ(def.mode, Mode::Sync);
    EXPECT_TRUE(memory_only.count(def.name)) << "runs on the main thread but is not known to be memory-only";
    for (const ArgSpec& spec : def.args) EXPECT_NE(spec.type, ArgType::Repo);
    if (!memory_only.count(def.name)) continue;
    auto answer = app.call(std::string(def.name), memory_only.at(def.name), "main");
    EXPECT_TRUE(answer.ok()) << answer.error();
  }
  EXPECT_EQ(blocking_refusals(), before);
  EXPECT_EQ(in_place.size(), memory_only.size());
}

}  // namespace
}  // namespace tw
