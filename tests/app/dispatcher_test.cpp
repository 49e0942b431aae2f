// Selection by exact name and the three execution modes.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "../support/run_definition.h"
#include "app/headless_app.h"
#include "background/runtime.h"

namespace tw {
namespace {

// Walks the whole table: a failed insert exposes two rows sharing a name, and comparing addresses
// shows that the lookup hands back the table's own row, not merely one with an equal name.
TEST(Selection, EveryRegisteredNameIsFoundAndNearMissesAreNot) {
  std::set<std::string_view> seen;
  for (const CommandDef& def : command_table()) {
    EXPECT_TRUE(seen.insert(def.name).second) << "duplicate row " << def.name;
    EXPECT_EQ(select_command(def.name), &def) << def.name;
    std::string upper(def.name);
    // Shifts the first letter by the distance between the cases, so 's' becomes 'S' and
    // "startup_ready" becomes "Startup_ready". This holds only while row names begin with a
    // lowercase ASCII letter.
    upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
    // The last variant drops the final character, so the test also requires that no row's name is
    // another row's name with one character added.
    for (const std::string& miss : {upper, " " + std::string(def.name), std::string(def.name) + " ",
                                    std::string(def.name.substr(0, def.name.size() - 1))})
      EXPECT_EQ(select_command(miss), nullptr) << "'" << miss << "'";
  }
  for (const char* miss : {"", "a", "startup_read", "startup_readyy", "xxxxxxxxxxxxxxxxxxxxxxxxxxxx"})
    EXPECT_EQ(select_command(miss), nullptr) << miss;
}

// The name must come back byte for byte: the leading space and the trailing newline stay in the
// error text, and no trimming or case folding turns a near miss into a hit.
TEST(Selection, UnservedNamesAreAnsweredWithTheNameAsSent) {
  HeadlessApp app;
  for (const char* name : {"Startup_ready", " startup_ready", "no such command", "list_history\n"}) {
    auto answer = app.call(name, Json::object(), "main");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), std::string("Command ") + name + " not found");
  }
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

// Commands defined only here, to watch where bodies run.
int g_arrived = 0;
// Guards g_arrived, which pool threads raise at the same time; the condition variable below wakes
// a call already waiting when the count changes.
std::mutex g_arrived_mutex;
std::condition_variable g_arrived_changed;

// Reports its thread as two flags. Both false means neither kind of runtime thread, which is how
// the tests recognise a body run on the caller's own thread. The argument is echoed to show that
// it reached the body.
Result<Json> where_am_i(const CommandContext& ctx) {
  auto& rt = Runtime::instance();
  return Json{
      {"worker", rt.on_worker_thread()}, {"blocking", rt.on_blocking_thread()}, {"arg", ctx.args.str("repoPath")}};
}

// Each call waits until two calls have arrived: only concurrent calls both finish.
Result<Json> rendezvous(const CommandContext&) {
  std::unique_lock lock(g_arrived_mutex);
  ++g_arrived;
  g_arrived_changed.notify_all();
  // Waiting releases the mutex, so the second call can enter and raise the count from 1 to 2,
  // which lets both pass. If calls ran one after the other, the first would time out after a
  // minute and answer with an error rather than hang the test.
  if (!g_arrived_changed.wait_for(lock, std::chrono::seconds(60), [] { return g_arrived >= 2; }))
    return Err("the other call never ran alongside");
  return Json(nullptr);
}

Result<Json> throws(const CommandContext&) { throw std::runtime_error("boom"); }

// Bodies that read their arguments amiss: a key the row lacks, a declared key as another type,
// a declared string as a repository.
Result<Json> reads_mistyped_key(const CommandContext& ctx) { return Json(ctx.args.str("repo_path")); }
Result<Json> reads_as_flag(const CommandContext& ctx) { return Json(ctx.args.flag("repoPath")); }
Result<Json> reads_as_repository(const CommandContext& ctx) { return Json(ctx.args.repo("repoPath")); }

constexpr CommandDef kWhereSync{"where_sync", Mode::Sync,     {}, {{"repoPath", ArgType::String}},
                                &where_am_i,  Writes::Nothing};
// Same body, mode and argument as the row above; only the placement differs, so a different thread
// in the answer can come only from that.
constexpr CommandDef kWhereInPlace{"where_in_place", Mode::Sync,      {},           {{"repoPath", ArgType::String}},
                                   &where_am_i,      Writes::Nothing, Runs::InPlace};
constexpr CommandDef kWherePool{"where_pool", Mode::AsyncPool, {}, {{"repoPath", ArgType::String}},
                                &where_am_i,  Writes::Nothing};
constexpr CommandDef kWhereTask{"where_task", Mode::AsyncTask, {}, {{"repoPath", ArgType::String}},
                                &where_am_i,  Writes::Nothing};
constexpr CommandDef kMeet{"meet", Mode::AsyncPool, {}, {}, &rendezvous, Writes::Nothing};
constexpr CommandDef kThrows{"throws", Mode::AsyncPool, {}, {}, &throws, Writes::Nothing};

Result<Json> run(HeadlessApp& app, const CommandDef& def, Json args) {
  return testing::run_definition(app, def, std::move(args));
}

TEST(Modes, EachModeRunsItsBodyWhereItBelongs) {
  HeadlessApp app;
  // A sync body runs on the blocking pool too (in its repository's queue), never on the
  // thread the call arrives on; only a row marked to run in place stays there.
  auto sync = run(app, kWhereSync, Json{{"repoPath", "/r"}});
  EXPECT_EQ(sync.value(), (Json{{"worker", false}, {"blocking", true}, {"arg", "/r"}}));
  auto here = run(app, kWhereInPlace, Json{{"repoPath", "/r"}});
  EXPECT_EQ(here.value(), (Json{{"worker", false}, {"blocking", false}, {"arg", "/r"}}));
  auto pool = run(app, kWherePool, Json{{"repoPath", "/r"}});
  EXPECT_EQ(pool.value(), (Json{{"worker", false}, {"blocking", true}, {"arg", "/r"}}));
  auto task = run(app, kWhereTask, Json{{"repoPath", "/r"}});
  EXPECT_EQ(task.value(), (Json{{"worker", true}, {"blocking", false}, {"arg", "/r"}}));
  // Argument errors are answered before the body runs, in every mode.
  for (const CommandDef* def : {&kWhereSync, &kWherePool, &kWhereTask}) {
    // The key is present but null, so this meets the type check and not the one for a missing
    // argument. A body that ran anyway would give a successful answer.
    auto bad = run(app, *def, Json{{"repoPath", nullptr}});
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(
        bad.error(),
        fmt::format("invalid args `repoPath` for command `{}`: invalid type: null, expected a string", def->name));
  }
}

TEST(Modes, TwoCallsInFlightBothAnswer) {
  HeadlessApp app;
  {
    // The count outlives a test run and rendezvous never lowers it. Left at 2, it would let the
    // next call through alone as number 3, and the test would pass without any overlap.
    std::lock_guard lock(g_arrived_mutex);
    g_arrived = 0;
  }
  // Both locals are changed only by closures posted to the main queue, so they need no lock. The
  // closures hold them by reference, which is why run_until must see both answers before the test
  // returns.
  int answered = 0;
  std::vector<Result<Json>> answers;
  for (int i = 0; i < 2; ++i) {
    CommandRequest request;
    request.name = "meet";
    request.args = Json::object();
    request.respond = [&](Result<Json> r) {
      auto shared = std::make_shared<Result<Json>>(std::move(r));
      app.post_to_main([&, shared] {
        answers.push_back(*shared);
        ++answered;
      });
    };
    // Has to return while the body is still waiting, or the loop could not send the second call
    // that releases the first.
    run_command(kMeet, app, request);
  }
  app.run_until([&] { return answered == 2; });
  for (const auto& a : answers) EXPECT_TRUE(a.ok()) << a.error();
}

TEST(Modes, AThrowingBlockingPartIsAnsweredAndServingGoesOn) {
  HeadlessApp app;
  auto failed = run(app, kThrows, Json::object());
  ASSERT_FALSE(failed.ok());
  // A match at position 0 makes this a prefix check; the exception's own text is looked for
  // separately.
  EXPECT_EQ(failed.error().rfind("No se pudo completar la tarea local: ", 0), 0u) << failed.error();
  EXPECT_NE(failed.error().find("boom"), std::string::npos);
  EXPECT_TRUE(run(app, kWherePool, Json{{"repoPath", "/r"}}).ok());
}

// A body reading an argument its row does not give it is refused, in every mode, and the
// process serves on.
TEST(Modes, ABodyReadingAnArgumentItsRowLacksIsRefusedAsValidation) {
  struct Case {
    CommandBody body;
    const char* refusal;
  };
  const Case cases[] = {
      {&reads_mistyped_key, "reads the argument `repo_path`, which its row does not declare"},
      {&reads_as_flag, "reads the argument `repoPath` as another type than its row declares"},
      {&reads_as_repository, "reads the argument `repoPath` as a repository, which its row does not declare"},
  };
  // Goes through both ways of running pool work, so the refusal must read the same whether the
  // body runs on a pool thread or on the caller's.
  for (bool inline_pool : {false, true}) {
    HeadlessApp app;
    if (inline_pool) app.run_pool_work_inline();
    for (const Case& c : cases) {
      for (Mode mode : {Mode::Sync, Mode::AsyncPool, Mode::AsyncTask}) {
        const CommandDef def{"misreads", mode, {}, {{"repoPath", ArgType::String}}, c.body, Writes::Nothing};
        auto refused = run(app, def, Json{{"repoPath", "/r"}});
        ASSERT_FALSE(refused.ok());
        // The kind is checked as well as the text, so a misread argument is told apart from an
        // ordinary failure of the body.
        EXPECT_EQ(refused.err().kind, ErrKind::Validation) << refused.error();
        EXPECT_EQ(refused.error(), std::string("command `misreads` ") + c.refusal);
      }
    }
    EXPECT_TRUE(run(app, kWherePool, Json{{"repoPath", "/r"}}).ok());
  }
}

// With inline pool work, pool and sync bodies both report false for each flag, where the same rows
// report the blocking pool in EachModeRunsItsBodyWhereItBelongs.
TEST(Modes, ACallerThatWaitsForEachAnswerRunsPoolBodiesItself) {
  HeadlessApp app;
  app.run_pool_work_inline();
  auto pool = run(app, kWherePool, Json{{"repoPath", "/r"}});
  EXPECT_EQ(pool.value(), (Json{{"worker", false}, {"blocking", false}, {"arg", "/r"}}));
  auto sync = run(app, kWhereSync, Json{{"repoPath", "/r"}});
  EXPECT_EQ(sync.value(), (Json{{"worker", false}, {"blocking", false}, {"arg", "/r"}}));
  auto bad = run(app, kWherePool, Json{{"repoPath", nullptr}});
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().find("invalid args `repoPath`"), std::string::npos) << bad.error();
  // An exception answers as it would from the pool, and the caller's thread lives on.
  auto failed = run(app, kThrows, Json::object());
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "No se pudo completar la tarea local: la tarea falló: boom");
  // Tasks keep their workers: only the blocking parts come to the caller.
  auto task = run(app, kWhereTask, Json{{"repoPath", "/r"}});
  EXPECT_EQ(task.value(), (Json{{"worker", true}, {"blocking", false}, {"arg", "/r"}}));
}

}  // namespace
}  // namespace tw
