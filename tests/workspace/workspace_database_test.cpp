// The workspace commands against a real SQLite file in a private data folder.
#include "workspace/workspace_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>

#include "app/headless_app.h"
#include "workspace_test_support.h"

namespace tw::workspace {
namespace {

using namespace tw::wstest;

// Runs one SQL statement on the file and answers the first column of each row.
std::vector<std::string> query(const std::string& db_path, const std::string& sql) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
  std::vector<std::string> rows;
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    rows.emplace_back(text ? text : "");
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

void exec(const std::string& db_path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

Json a_state(const std::string& tab_root) {
  Json state = Json::parse(serialize_workspace_state(default_workspace_state()).value());
  state["repositoryTabs"] = Json::array({Json{{"root", tab_root}, {"name", "n"}, {"branch", "main"}}});
  state["rightSidebarWidth"] = 400;
  return state;
}

class WorkspaceDatabase : public ::testing::Test {
 protected:
  DataHome home;
  HeadlessApp app;
  std::string db() const { return home.file("mosslantern.sqlite3"); }
};

TEST_F(WorkspaceDatabase, AFirstLoadCreatesThePrivateFolderFileAndTableAndAnswersTheBuiltInState) {
  auto loaded = app.call("load_workspace_state", Json::object());
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded.value().dump(), serialize_workspace_state(default_workspace_state()).value());
  EXPECT_EQ(mode_of(home.app_dir()), 0700u);
  EXPECT_EQ(query(db(), "SELECT sql FROM sqlite_master"),
            std::vector<std::string>{"CREATE TABLE workspace_state (\n"
                                     "                    id INTEGER PRIMARY KEY CHECK (id = 1),\n"
                                     "                    payload TEXT NOT NULL\n"
                                     "                )"});
  EXPECT_EQ(kWorkspaceSchema.size(), 164u);
  EXPECT_TRUE(query(db(), "SELECT payload FROM workspace_state").empty());
}

TEST_F(WorkspaceDatabase, ASavedStateIsStoredCompactAsTheOnlyRowAndLoadsBack) {
  ASSERT_TRUE(app.call("save_workspace_state", Json{{"state", a_state("/first")}}));
  Json later = a_state("/second");
  later["unknownKey"] = Json::array({1, 2});
  later["themeId"] = "nord";
  ASSERT_TRUE(app.call("save_workspace_state", Json{{"state", later}}));
  later.erase("unknownKey");
  EXPECT_EQ(query(db(), "SELECT id || ':' || payload FROM workspace_state"),
            std::vector<std::string>{"1:" + later.dump()});
  auto loaded = app.call("load_workspace_state", Json::object());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded.value(), later);
}

TEST_F(WorkspaceDatabase, ARefusedStateArgumentIsAnArgumentErrorAndStoresNothing) {
  Json state = a_state("/r");
  state.erase("workspaceTab");
  auto saved = app.call("save_workspace_state", Json{{"state", state}});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "invalid args `state` for command `save_workspace_state`: missing field `workspaceTab`");
  state = a_state("/r");
  state["leftSidebarWidth"] = 70000;
  saved = app.call("save_workspace_state", Json{{"state", state}});
  EXPECT_EQ(saved.error(),
            "invalid args `state` for command `save_workspace_state`: invalid value: integer `70000`, expected u16");
  EXPECT_FALSE(fs::exists(db()));
}

TEST_F(WorkspaceDatabase, ADamagedPayloadIsReportedAndLeftAsItWas) {
  ASSERT_TRUE(app.call("load_workspace_state", Json::object()));
  const std::string damaged = R"({"repositoryTabs":[],"isTerminalOpen":false})";
  exec(db(), "INSERT INTO workspace_state (id, payload) VALUES (1, '" + damaged + "')");
  auto loaded = app.call("load_workspace_state", Json::object());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(),
            "El workspace persistido está dañado: missing field `workspaceTab` at line 1 column 44. "
            "Archivo dañado: «" +
                db() + "». Se guardó una copia en «" + home.file("workspace-state.damaged.json") + "».");
  EXPECT_EQ(query(db(), "SELECT payload FROM workspace_state"), std::vector<std::string>{damaged});
  EXPECT_EQ(read_file(home.file("workspace-state.damaged.json")), damaged);
}

TEST_F(WorkspaceDatabase, ASaveOverADamagedPayloadKeepsACopyBesideTheDatabase) {
  ASSERT_TRUE(app.call("load_workspace_state", Json::object()));
  exec(db(), "INSERT INTO workspace_state (id, payload) VALUES (1, 'not json')");
  ASSERT_TRUE(app.call("save_workspace_state", Json{{"state", a_state("/r")}}));
  EXPECT_EQ(read_file(home.file("workspace-state.damaged.json")), "not json");
  EXPECT_TRUE(app.call("load_workspace_state", Json::object()));
  // A readable payload is replaced without a copy.
  fs::remove(home.file("workspace-state.damaged.json"));
  ASSERT_TRUE(app.call("save_workspace_state", Json{{"state", a_state("/s")}}));
  EXPECT_FALSE(fs::exists(home.file("workspace-state.damaged.json")));
}

TEST_F(WorkspaceDatabase, APayloadThatIsNotTextCannotBeRead) {
  ASSERT_TRUE(app.call("load_workspace_state", Json::object()));
  exec(db(), "INSERT INTO workspace_state (id, payload) VALUES (1, x'7b7d')");
  auto loaded = app.call("load_workspace_state", Json::object());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().rfind("No se pudo leer el workspace persistido: ", 0), 0u) << loaded.error();
  exec(db(), "UPDATE workspace_state SET payload = CAST(x'7bff7d' AS TEXT)");
  loaded = app.call("load_workspace_state", Json::object());
  EXPECT_EQ(loaded.error().rfind("No se pudo leer el workspace persistido: ", 0), 0u) << loaded.error();
}

TEST_F(WorkspaceDatabase, AFileThatIsNotADatabaseFailsBothCommandsAndIsKept) {
  write_file(db(), "this is not a database, just some text that is long enough");
  for (const char* name : {"load_workspace_state", "save_workspace_state"}) {
    auto answer = app.call(name, Json{{"state", a_state("/r")}});
    ASSERT_FALSE(answer) << name;
    EXPECT_EQ(answer.error(), "No se pudo preparar el esquema local: file is not a database. Archivo dañado: «" + db() +
                                  "». Se guardó una copia en «" + home.file("mosslantern.damaged.sqlite3") + "».")
        << name;
  }
  EXPECT_EQ(read_file(db()), "this is not a database, just some text that is long enough");
  EXPECT_EQ(read_file(home.file("mosslantern.damaged.sqlite3")), read_file(db()));
}

TEST_F(WorkspaceDatabase, ADataFolderThatCannotBeCreatedIsReported) {
  write_file(home.app_dir(), "a file where the folder belongs");
  auto answer = app.call("load_workspace_state", Json::object());
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "No se pudo preparar la base local: Not a directory");
}

TEST_F(WorkspaceDatabase, AnOlderSaveNeverOverwritesANewerOne) {
  // Sequence numbers are ordered within the process: start well above any earlier test.
  const auto base = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  Json newer = a_state("/newer");
  newer["saveSequence"] = base + 2;
  Json older = a_state("/older");
  older["saveSequence"] = base + 1;
  ASSERT_TRUE(app.call("save_workspace_state", Json{{"state", newer}}));
  ASSERT_TRUE(app.call("save_workspace_state", Json{{"state", older}}));
  auto loaded = app.call("load_workspace_state", Json::object());
  EXPECT_EQ(loaded.value()["repositoryTabs"][0]["root"], "/newer");
  Json next = a_state("/next");
  next["saveSequence"] = base + 3;
  ASSERT_TRUE(app.call("save_workspace_state", Json{{"state", next}}));
  EXPECT_EQ(app.call("load_workspace_state", Json::object()).value()["repositoryTabs"][0]["root"], "/next");
  Json wrong = a_state("/x");
  wrong["saveSequence"] = "7";
  EXPECT_FALSE(app.call("save_workspace_state", Json{{"state", wrong}}));
}

}  // namespace
}  // namespace tw::workspace
