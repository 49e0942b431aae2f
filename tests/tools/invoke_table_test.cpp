// tarnwick-invoke --table: the served command table as data, read from the real rows, and
// held against the published command table.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "../git/git_test_support.h"
#include "core/json.h"

namespace tw {
namespace {

// The table as the test command runner prints it.
Json printed_table() {
  // The checks here are EXPECT because the ASSERT macros return no value and cannot stand in a
  // function that returns one; a failed run therefore still goes on to the parse.
  std::string program = std::string(TARNWICK_BINARY_DIR) + "/tarnwick-invoke";
  auto run = gittest::run_program(TARNWICK_BINARY_DIR, program, {"--table"});
  EXPECT_EQ(run.failure, platform::ChildFailure::None) << run.failure_text;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << "one JSON line";
  // With exceptions off, bad text gives a discarded value, which is not an array, so the next
  // check reports it with the start of the output.
  Json table = Json::parse(run.out, nullptr, false);
  EXPECT_TRUE(table.is_array()) << run.out.substr(0, 200);
  return table;
}

// Every command with its mode, arguments and states, as published beside the sources.
constexpr const char* kPublishedTable = "tests/data/command_table.json";

// The pointer leads into `table`, which must outlive it; null means that no row has the name.
const Json* row_named(const Json& table, const std::string& name) {
  for (const Json& row : table)
    if (row["name"] == name) return &row;
  return nullptr;
}

// The program runs anew for each test, and the table is read before the body starts.
class InvokeTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // Returns before printed_table(), whose checks would fail without the program.
    if (!gittest::have_invoke()) GTEST_SKIP() << "tarnwick-invoke is not built";
    table = printed_table();
  }
  Json table;
};

// Same commands, modes, arguments in order and states as the published table.
TEST_F(InvokeTable, MatchesThePublishedCommandTable) {
  std::ifstream file(std::string(TARNWICK_SOURCE_DIR "/") + kPublishedTable);
  ASSERT_TRUE(file.good());
  const Json published = Json::parse(file);
  // The published table names types as they travel; a repository is a string there.
  const std::map<std::string, std::set<std::string>> types = {
      {"string", {"string", "repo", "gone-repo"}},
      {"string?", {"string?"}},
      {"bool", {"bool"}},
      {"bool?", {"bool?"}},
      {"u8?", {"u8?"}},
      {"u16", {"u16"}},
      {"u64", {"u64"}},
      {"u64?", {"u64?"}},
      {"WorkspaceState", {"record"}},
      {"list of {hash string, action string, message string?}", {"plan"}}};
  // The published state is one string, searched for each of these texts. The hits are collected in
  // this order, so a served row must list its states in the same order. A state not listed here
  // goes unseen on the published side, and a row serving it would not match.
  const char* states[] = {"calling window",
                          "state: StartupState",
                          "auth: GitHubAuthState",
                          "auth: GitLabAuthState",
                          "auth: BitbucketAuthState",
                          "state: RepositoryWatcherManager",
                          "coordinator: MergeCoordinator",
                          "coordinator: RebaseCoordinator"};
  // The comparison goes both ways: served rows that were not published are found here, published
  // rows that are not served in the loop below.
  for (const Json& row : table)
    EXPECT_NE(row_named(published, row["name"]), nullptr)
        << "the command " << row["name"].get<std::string>() << " is served but has no row in " << kPublishedTable;
  for (const Json& expected : published) {
    const std::string name = expected["name"];
    SCOPED_TRACE(name);
    const Json* row = row_named(table, name);
    if (row == nullptr) {
      // Recorded and passed over, so one run can name several missing rows.
      ADD_FAILURE() << kPublishedTable << " has a row for " << name << ", which no command table row serves";
      continue;
    }
    EXPECT_EQ((*row)["mode"], expected["mode"]);
    Json wanted_states = Json::array();
    const std::string state = expected["state"];
    for (const char* text : states)
      if (state.find(text) != std::string::npos) wanted_states.push_back(text);
    EXPECT_EQ((*row)["state"], wanted_states);
    // The loop below reads both lists by the same index. A different count ends the whole test,
    // leaving later rows unchecked.
    ASSERT_EQ((*row)["args"].size(), expected["args"].size()) << "arguments of " << name << " in " << kPublishedTable;
    for (std::size_t i = 0; i < expected["args"].size(); ++i) {
      const Json& arg = (*row)["args"][i];
      EXPECT_EQ(arg["key"], expected["args"][i]["key"]);
      // at() throws on a published type that the map lacks, so a new type needs an entry there.
      // With the present entries, a published "string" accepts a served "repo" but not "string?".
      EXPECT_TRUE(types.at(expected["args"][i]["type"]).contains(arg["type"])) << arg.dump();
    }
  }
}

// Where bodies run, text writers and quick parts come from the rows themselves.
TEST_F(InvokeTable, SaysWhereEachBodyRunsAndWhichRowsHaveTextWritersOrQuickParts) {
  struct Case {
    const char* name;
    const char* runs;
    bool text_writer;
    bool quick_part;
  };
  const Case cases[] = {
      {"inspect_repository", "worker", true, false},
      {"list_history", "worker", true, false},
      {"list_newest_history", "worker", true, false},
      {"get_commit_detail", "worker", true, false},
      {"execute_terminal_command", "worker", false, true},
      {"current_head", "worker", false, false},
      {"change_repository_folder", "worker write", false, false},
      {"oauth_broker_configured", "in place", false, false},
  };
  for (const Case& c : cases) {
    const Json* row = row_named(table, c.name);
    ASSERT_NE(row, nullptr) << c.name;
    EXPECT_EQ((*row)["runs"], c.runs) << c.name;
    EXPECT_EQ((*row)["textWriter"], c.text_writer) << c.name;
    EXPECT_EQ((*row)["quickPart"], c.quick_part) << c.name;
  }
  // A bool adds 0 or 1. The totals equal the rows marked true in the cases above, four and one, so
  // a further text writer or quick part fails the test until it is counted here.
  int text_writers = 0;
  int quick_parts = 0;
  for (const Json& row : table) {
    text_writers += row["textWriter"].get<bool>();
    quick_parts += row["quickPart"].get<bool>();
  }
  EXPECT_EQ(text_writers, 4);
  EXPECT_EQ(quick_parts, 1);
}

// What each row writes, as the gate reads it, so tools driven from the table (the kill campaign)
// find every command that writes without a list of their own.
TEST_F(InvokeTable, SaysWhatEachRowWrites) {
  // At least one command for each kind in `known` below. Deleting a branch counts as "refs", while
  // creating one counts as "work tree".
  const std::map<std::string, std::string> cases = {{"list_history", "nothing"},
                                                    {"stage_file", "index"},
                                                    {"drop_stash", "stash"},
                                                    {"delete_branch", "refs"},
                                                    {"create_branch", "work tree"},
                                                    {"merge_branches", "work tree"},
                                                    {"cherry_pick_commit", "work tree"},
                                                    {"remove_worktree", "removal"},
                                                    {"cleanup_merge_operation", "removal"},
                                                    {"oauth_broker_configured", "nothing"}};
  for (const auto& [name, writes] : cases) {
    const Json* row = row_named(table, name);
    ASSERT_NE(row, nullptr) << name;
    EXPECT_EQ((*row)["writes"], writes) << name;
  }
  // The whole table may use only these words. A row with no "writes" reads as "", which is not
  // among them, and fails too.
  const std::set<std::string> known = {"nothing", "index", "stash", "refs", "work tree", "removal"};
  for (const Json& row : table) EXPECT_TRUE(known.contains(row.value("writes", ""))) << row.dump();
  // The checks that settle what they find write only once their gate opens.
  std::set<std::string> settling;
  // An absent "settles" reads as false. The names go into a set, so their order in the table does
  // not matter, but a command too many or too few does.
  for (const Json& row : table)
    if (row.value("settles", false)) settling.insert(row.value("name", ""));
  EXPECT_EQ(settling, (std::set<std::string>{"get_pending_merge", "get_pending_rebase", "inspect_repository"}));
}

// A usage error leaves standard output empty, so a tool reading the table gets no partial one.
TEST_F(InvokeTable, TakesNoOtherArguments) {
  std::string program = std::string(TARNWICK_BINARY_DIR) + "/tarnwick-invoke";
  auto run = gittest::run_program(TARNWICK_BINARY_DIR, program, {"--table", "list_history"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("--table takes no other arguments"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tw
