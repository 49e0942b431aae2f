// Damaged files of ours are reported with where they are and where a copy was kept; copies
// are never overwritten; temporary files of interrupted saves go at the next start. A file of
// ours that is no regular file, or longer than any the application writes, is answered at once
// by every reader: nothing waits on a FIFO or reads an endless device.
#include "workspace/damaged_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <ctime>
#include <functional>

#include "app/headless_app.h"
#include "git/run_journal.h"
#include "platform/local_files.h"
#include "workspace/workspace_state.h"
#include "workspace_test_support.h"

namespace tw::workspace {
namespace {

using namespace tw::wstest;

void store_payload(const std::string& db_path, const std::string& payload) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO workspace_state (id, payload) VALUES (1, ?1)", -1, &stmt, nullptr),
      SQLITE_OK);
  sqlite3_bind_text(stmt, 1, payload.data(), static_cast<int>(payload.size()), SQLITE_TRANSIENT);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_DONE);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

std::string report(const std::string& message, const std::string& file, const std::string& copy) {
  return message + ". Archivo dañado: «" + file + "». Se guardó una copia en «" + copy + "».";
}

Json a_state(const std::string& root) {
  Json state = Json::parse(serialize_workspace_state(default_workspace_state()).value());
  state["repositoryTabs"] = Json::array({Json{{"root", root}, {"name", "n"}, {"branch", "main"}}});
  return state;
}

class DamagedFiles : public ::testing::Test {
 protected:
  DataHome home;
  HeadlessApp app;
  std::string db() const { return home.file("mosslantern.sqlite3"); }
};

TEST_F(DamagedFiles, EachDamagedPayloadIsReportedWithItsOwnCopyAndNoCopyIsOverwritten) {
  ASSERT_TRUE(app.call("load_workspace_state", Json::object()));
  struct Case {
    std::string payload;
    std::string message;
    std::string copy;
  };
  const Case cases[] = {
      {"not json", "El workspace persistido está dañado: expected ident at line 1 column 2",
       "workspace-state.damaged.json"},
      {"{}", "El workspace persistido está dañado: missing field `repositoryTabs` at line 1 column 2",
       "workspace-state.damaged-2.json"},
      // The first one again: its copy is found, not made twice.
      {"not json", "El workspace persistido está dañado: expected ident at line 1 column 2",
       "workspace-state.damaged.json"},
  };
  for (const Case& c : cases) {
    store_payload(db(), c.payload);
    auto loaded = app.call("load_workspace_state", Json::object());
    ASSERT_FALSE(loaded) << c.payload;
    EXPECT_EQ(loaded.error(), report(c.message, db(), home.file(c.copy)));
    EXPECT_EQ(read_file(home.file(c.copy)), c.payload);
    // The save that follows a failed load replaces the row; every copy stays as it was.
    ASSERT_TRUE(app.call("save_workspace_state", Json{{"state", a_state("/r")}}));
  }
  EXPECT_EQ(read_file(home.file("workspace-state.damaged.json")), "not json");
  EXPECT_EQ(read_file(home.file("workspace-state.damaged-2.json")), "{}");
  EXPECT_EQ(entries_of(home.app_dir()),
            (std::vector<std::string>{"mosslantern.sqlite3", "workspace-state.damaged-2.json",
                                      "workspace-state.damaged.json"}));
}

TEST_F(DamagedFiles, ASaveOverADamagedPayloadNeverLoadedKeepsItBesideTheEarlierCopy) {
  ASSERT_TRUE(app.call("load_workspace_state", Json::object()));
  write_file(home.file("workspace-state.damaged.json"), "an older copy");
  store_payload(db(), "[1,2");
  ASSERT_TRUE(app.call("save_workspace_state", Json{{"state", a_state("/r")}}));
  EXPECT_EQ(read_file(home.file("workspace-state.damaged.json")), "an older copy");
  EXPECT_EQ(read_file(home.file("workspace-state.damaged-2.json")), "[1,2");
}

TEST_F(DamagedFiles, ADamagedSavedListIsReportedWithACopyByEveryCommandAndLeftAsItWas) {
  const std::string file = home.file("repositories.json");
  const std::string damaged = R"([{"path":"/a","name":"a"}])";
  write_file(file, damaged);
  const std::string expected =
      report("La configuración local está dañada: missing field `lastOpenedAt` at line 1 column 25", file,
             home.file("repositories.damaged.json"));
  for (const auto& [name, args] : {std::pair{"list_saved_repositories", Json::object()},
                                   std::pair{"remember_repository", Json{{"path", home.root()}, {"name", "n"}}},
                                   std::pair{"forget_repository", Json{{"path", "/a"}}}}) {
    auto answer = app.call(name, args);
    ASSERT_FALSE(answer) << name;
    EXPECT_EQ(answer.error(), expected) << name;
  }
  EXPECT_EQ(read_file(file), damaged);
  EXPECT_EQ(read_file(home.file("repositories.damaged.json")), damaged);
  EXPECT_EQ(entries_of(home.app_dir()),
            (std::vector<std::string>{"repositories.damaged.json", "repositories.json", "repositories.json.lock"}));
}

// A damaged database may be longer than any file the application writes itself: its copy is
// still recognised when the same contents are kept again, so no second copy is made.
TEST_F(DamagedFiles, ContentsLongerThanOurOwnFilesAreKeptOnce) {
  fs::create_directories(home.app_dir());
  const std::string contents(platform::kLargestOwnFile + 1, 'x');
  auto first = keep_damaged_copy(home.app_dir(), "mosslantern", "sqlite3", contents);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first.value(), home.file("mosslantern.damaged.sqlite3"));
  auto again = keep_damaged_copy(home.app_dir(), "mosslantern", "sqlite3", contents);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again.value(), first.value());
  EXPECT_EQ(entries_of(home.app_dir()), (std::vector<std::string>{"mosslantern.damaged.sqlite3"}));
}

TEST_F(DamagedFiles, ACopyThatCannotBeKeptIsSaidSo) {
  write_file(home.file("repositories.json"), "[");
  fs::create_directory(home.file("repositories.damaged.json"));  // taken by a folder...
  auto copy = keep_damaged_copy(home.app_dir(), "repositories", "json", "[");
  ASSERT_TRUE(copy) << copy.error();  // ...so the next free name is used
  EXPECT_EQ(copy.value(), home.file("repositories.damaged-2.json"));
  EXPECT_EQ(damaged_file_report("M", "/f", Result<std::string>(Err("Permission denied"))),
            "M. Archivo dañado: «/f». No se pudo guardar una copia: Permission denied.");
}

// What can stand in a file's place that a read must not wait on or read whole: the file made
// at `path`, and the cause a reader tells.
struct Impostor {
  const char* name;
  std::function<void(const std::string& path)> make;
  std::string cause;
};

std::vector<Impostor> impostors() {
  const std::string link = "es un enlace simbólico, no un archivo regular";
  return {
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       "no es un archivo regular"},
      {"a link to /dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }, link},
      {"a link to /dev/urandom", [](const std::string& path) { fs::create_symlink("/dev/urandom", path); }, link},
      {"a file longer than any of ours",
       [](const std::string& path) {
         write_file(path, "[");
         ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(platform::kLargestOwnFile + 1)), 0);
       },
       "ocupa más de 64 MiB, más que cualquier archivo que escriba Tarnwick"},
  };
}

TEST_F(DamagedFiles, AFileOfOursThatIsNoRegularFileOrTooLongIsAnsweredAtOnceByEveryReader) {
  TempDir repos;
  const std::string repo = repos / "repo";
  fs::create_directories(repo);
  wstest::git(repo, {"init", "-q"});
  const Json args{{"repoPath", repo}};
  const std::string journal = home.file("git-runs");
  struct Reader {
    const char* name;
    std::string file;  // where the impostor stands
    // Runs the reader; empty when it did as it should with a file that cannot be read for
    // `cause`, else what went wrong.
    std::function<std::string(const std::string& cause)> check;
  };
  auto command = [&](const char* name, const std::string& prefix) {
    return [&, name, prefix](const std::string& cause) -> std::string {
      auto answer = app.call(name, args);
      if (answer) return "answered " + answer.value().dump();
      if (answer.err().kind != ErrKind::Io) return "kind " + std::string(kind_name(answer.err().kind));
      return answer.error() == prefix + cause ? "" : "answered " + answer.error();
    };
  };
  const Reader readers[] = {
      {"pending merges", home.file("merge-operations.json"),
       command("get_pending_merge", "No se pudo leer el estado de merges pendientes: ")},
      {"pending rebases", home.file("rebase-operations.json"),
       command("get_pending_rebase", "No se pudo leer el estado de rebases pendientes: ")},
      {"rebase push states", home.file("rebase-push-states.json"),
       command("get_rebase_push_state", "No se pudo leer el estado de Push del rebase: ")},
      {"the saved list", home.file("repositories.json"),
       command("list_saved_repositories", "No se pudo leer la configuración local: ")},
      // A copy's name taken by something that cannot be compared: the next name is used.
      {"a kept damaged copy", home.file("repositories.damaged.json"),
       [&](const std::string&) -> std::string {
         auto copy = keep_damaged_copy(home.app_dir(), "repositories", "json", "[");
         if (!copy) return copy.error();
         return copy.value() == home.file("repositories.damaged-2.json") ? "" : "kept in " + copy.value();
       }},
      // A journal entry that cannot be read is passed over; the readable one is still found.
      {"the run journal", journal + "/1-1.run",
       [&](const std::string&) -> std::string {
         tw::git::set_run_journal_folder(journal);
         write_file(journal + "/2147483000-1.run", "2147483000 1 1700000000 running\n" + repo);
         const auto records = tw::git::run_records();
         tw::git::set_run_journal_folder("");
         if (records.size() != 1 || records.front().owner.pid != 2147483000)
           return std::to_string(records.size()) + " records";
         return "";
       }},
  };
  for (const Impostor& impostor : impostors()) {
    for (const Reader& reader : readers) {
      SCOPED_TRACE(std::string(reader.name) + " / " + impostor.name);
      fs::create_directories(fs::path(reader.file).parent_path());
      impostor.make(reader.file);
      EXPECT_EQ(reader.check(impostor.cause), "");
      // The impostor is left where it was: nothing is repaired, moved or replaced.
      std::error_code error;
      EXPECT_TRUE(fs::exists(fs::symlink_status(reader.file, error))) << error.message();
      fs::remove(reader.file);
      fs::remove(home.file("repositories.damaged-2.json"));
    }
  }
}

TEST_F(DamagedFiles, TemporaryFilesOfInterruptedSavesAreRemovedAndNothingElse) {
  const std::vector<std::string> leftovers = {"repositories.json.tmp.Ab12Cd", "repositories.json.x9Y8z7",
                                              "workspace-state.damaged.json.tmp.q1w2e3",
                                              "mosslantern.damaged.sqlite3.tmp.zzzzzz"};
  const std::vector<std::string> kept = {"repositories.json",
                                         "mosslantern.sqlite3",
                                         "mosslantern.sqlite3-journal",
                                         "notes.txt.tmp.abcdef",
                                         "repositories.json.tmp.toolong1",
                                         "repositories.json.tmp.a-b_cd",
                                         "workspace-state.damaged.json"};
  for (const auto& name : leftovers) write_file(home.file(name), "partial");
  for (const auto& name : kept) write_file(home.file(name), "keep");
  fs::create_directory(home.file("repositories.json.tmp.folder"));
  const std::time_t old = std::time(nullptr) - 3600;
  for (const auto& name : leftovers) {
    const timespec times[2] = {{old, 0}, {old, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, home.file(name).c_str(), times, 0), 0);
  }
  for (const auto& name : kept) {
    const timespec times[2] = {{old, 0}, {old, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, home.file(name).c_str(), times, 0), 0);
  }
  write_file(home.file("repositories.json.tmp.NoW123"), "being written right now");

  remove_interrupted_saves(home.app_dir(), std::time(nullptr) - 60);
  std::vector<std::string> expected = kept;
  expected.push_back("repositories.json.tmp.NoW123");
  expected.push_back("repositories.json.tmp.folder");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries_of(home.app_dir()), expected);
  remove_interrupted_saves(home.file("missing"), std::time(nullptr));  // no folder: nothing to do
}

}  // namespace
}  // namespace tw::workspace
