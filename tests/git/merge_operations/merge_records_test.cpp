// The merge record's JSON form, the merge operation file and its store operations, the
// repository identifier, the place of merge worktrees and the diagnostic lines.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>

#include "../git_test_support.h"
#include "core/json.h"
#include "git/merge_operations/merge_log.h"
#include "git/merge_operations/merge_store.h"
#include "git/operation_files.h"

namespace tw::git::merges {
namespace {

using gittest::read_file;
using gittest::TempDir;
using gittest::write_file;

// The repository identifier is computed from the path, so lookups made by path can match the
// record. The temporary worktree path, failure detail and staged tree stay unset and are written
// as null; a test that needs one sets it on its own copy.
MergeOperation sample(const std::string& id, const std::string& repo_path, const std::string& status = "conflicted") {
  MergeOperation op;
  op.operation_id = id;
  op.repository_id = repository_id(repo_path);
  op.repository_path = repo_path;
  op.source_branch = "feature/x";
  op.target_branch = "main";
  op.original_workspace_branch = "dev";
  // This value does not fit in 32 bits, so the round trips below would also show a start time cut
  // short on the way to or from JSON.
  op.started_at = 1700000000123;
  op.status = status;
  op.target_head_before = "0123456789abcdef0123456789abcdef01234567";
  op.isolated = true;
  return op;
}

Json sample_json(const std::string& id, const std::string& repo_path) { return to_json(sample(id, repo_path)); }

// Gives each test its own temporary folder, so a file or lock written by one test cannot reach
// another. Tests either plant raw text with put() or go through the store functions, then compare
// the bytes of the same file.
class MergeStore : public ::testing::Test {
 protected:
  std::string file() const { return data + "/merge-operations.json"; }
  void put(const std::string& text) { write_file(file(), text); }
  // Must stay declared before data: members are initialised in declaration order, and data is
  // built from dir.
  TempDir dir;
  std::string data = dir / "app";
};

TEST(MergeRecord, WritesEveryKeyInOrderWithNullForAbsentValues) {
  MergeOperation op = sample("merge-1-2-3", "/r");
  // Compares the whole text, so a renamed, reordered or omitted key fails here. The identifier is
  // spliced in because it is computed from "/r"; the three unset values must appear as null
  // instead of being left out.
  EXPECT_EQ(to_json(op).dump(),
            R"({"operationId":"merge-1-2-3","repositoryId":")" + repository_id("/r") +
                R"(","repositoryPath":"/r","sourceBranch":"feature/x","targetBranch":"main",)"
                R"("originalWorkspaceBranch":"dev","temporaryWorktreePath":null,"startedAt":1700000000123,)"
                R"("status":"conflicted","targetHeadBefore":"0123456789abcdef0123456789abcdef01234567",)"
                R"("isolated":true,"failureDetail":null,"stagedTree":null})");
  // An in-place record keeps the tree its merge stages, and reads it back.
  MergeOperation in_place = op;
  in_place.staged_tree = "89abcdef0123456789abcdef0123456789abcdef";
  const Json written = to_json(in_place);
  EXPECT_EQ(written["stagedTree"], "89abcdef0123456789abcdef0123456789abcdef");
  auto read = merge_operation_from_json(written);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read.value(), in_place);
  MergeOperationResult answer{"aborted", "", op};
  // The first 48 characters end just inside the nested record, after its opening brace and the
  // start of "operationId". That proves the key order and that the record is an object, without
  // repeating its text from the test above.
  EXPECT_EQ(to_json(answer).dump().substr(0, 48), R"({"status":"aborted","output":"","operation":{"op)");
  // Without a record the key is still written, as null, so a reader can rely on its presence.
  EXPECT_EQ(to_json(MergeOperationResult{"completed", "x", std::nullopt}).dump(),
            R"({"status":"completed","output":"x","operation":null})");
}

// Each case alters one thing in a complete record. An absent optional key reads as unset and an
// unknown key or status is tolerated, while an absent required key and a value of the wrong type
// give two different messages, each naming the key.
TEST(MergeRecord, ReadsOptionalKeysMissingOrNullAndRefusesFaults) {
  Json full = sample_json("m", "/r");
  struct Case {
    const char* name;
    std::function<void(Json&)> change;
    std::optional<std::string> fault;  // none: reads
  };
  // The start time has to be a whole number that is not negative: 1.5 and -1 are both reported as
  // the wrong type. Null is accepted for optional keys only, so a null source branch is refused in
  // the same way.
  const std::vector<Case> cases = {
      {"worktree missing", [](Json& j) { j.erase("temporaryWorktreePath"); }, std::nullopt},
      {"detail missing", [](Json& j) { j.erase("failureDetail"); }, std::nullopt},
      {"staged tree missing (a record written before it was kept)", [](Json& j) { j.erase("stagedTree"); },
       std::nullopt},
      {"staged tree not text", [](Json& j) { j["stagedTree"] = 7; },
       "la clave «stagedTree» tiene un valor del tipo equivocado"},
      {"unknown key", [](Json& j) { j["colour"] = "green"; }, std::nullopt},
      {"unknown status", [](Json& j) { j["status"] = "paused"; }, std::nullopt},
      {"status missing", [](Json& j) { j.erase("status"); }, "falta la clave «status»"},
      {"started as fraction", [](Json& j) { j["startedAt"] = 1.5; },
       "la clave «startedAt» tiene un valor del tipo equivocado"},
      {"started negative", [](Json& j) { j["startedAt"] = -1; },
       "la clave «startedAt» tiene un valor del tipo equivocado"},
      {"isolated as text", [](Json& j) { j["isolated"] = "true"; },
       "la clave «isolated» tiene un valor del tipo equivocado"},
      {"required null", [](Json& j) { j["sourceBranch"] = nullptr; },
       "la clave «sourceBranch» tiene un valor del tipo equivocado"},
      {"worktree as number", [](Json& j) { j["temporaryWorktreePath"] = 3; },
       "la clave «temporaryWorktreePath» tiene un valor del tipo equivocado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Works on a copy, so one case's change does not carry over into the next.
    Json j = full;
    c.change(j);
    auto read = merge_operation_from_json(j);
    if (c.fault) {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), *c.fault);
    } else {
      ASSERT_TRUE(read) << read.error();
      Json expected = full;
      // Status is the one accepted change that survives reading and writing. With "paused" the
      // output keeps "paused"; the extra "colour" is dropped, and an erased optional key comes
      // back as null, which is what the complete record already held.
      expected["status"] = j["status"];
      EXPECT_EQ(to_json(read.value()).dump(), expected.dump());
    }
  }
}

// A missing file means no pending merges, not an error, for loading, finding and the branch check
// alike.
TEST_F(MergeStore, NoFileReadsEmptyAndRemovalCreatesAnEmptyList) {
  auto loaded = load_merge_operations(data);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_TRUE(loaded.value().empty());
  auto found = find_merge_operation(data, "/r", std::nullopt);
  ASSERT_TRUE(found);
  EXPECT_FALSE(found.value());
  auto pending = pending_merge_uses_branch(data, "/r", {"main"});
  ASSERT_TRUE(pending);
  EXPECT_FALSE(pending.value());
  // Removing an identifier that is not stored succeeds, and the list is still written out, which
  // creates the file.
  ASSERT_TRUE(remove_merge_operation(data, "merge-1"));
  EXPECT_EQ(read_file(file()), "[]");
}

TEST_F(MergeStore, WritesThePrettyFormByteForByte) {
  // The accented path checks that text is written as plain UTF-8 and not as escape sequences. The
  // expected form indents by two spaces and has no newline after the closing bracket.
  MergeOperation op = sample("merge-9-8-7", "/home/ana/Código");
  op.temporary_worktree_path = "/data/merge-worktrees/x/merge-9-8-7";
  ASSERT_TRUE(store_merge_operation(data, op));
  const std::string id = repository_id("/home/ana/Código");
  EXPECT_EQ(read_file(file()),
            "[\n"
            "  {\n"
            "    \"operationId\": \"merge-9-8-7\",\n"
            "    \"repositoryId\": \"" +
                id +
                "\",\n"
                "    \"repositoryPath\": \"/home/ana/Código\",\n"
                "    \"sourceBranch\": \"feature/x\",\n"
                "    \"targetBranch\": \"main\",\n"
                "    \"originalWorkspaceBranch\": \"dev\",\n"
                "    \"temporaryWorktreePath\": \"/data/merge-worktrees/x/merge-9-8-7\",\n"
                "    \"startedAt\": 1700000000123,\n"
                "    \"status\": \"conflicted\",\n"
                "    \"targetHeadBefore\": \"0123456789abcdef0123456789abcdef01234567\",\n"
                "    \"isolated\": true,\n"
                "    \"failureDetail\": null,\n"
                "    \"stagedTree\": null\n"
                "  }\n"
                "]");
  auto loaded = load_merge_operations(data);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded.value().size(), 1u);
  EXPECT_EQ(loaded.value()[0], op);
  // Written whole beside the file and renamed: no temporary file is left behind (only the
  // lock file that orders changes between processes), and the folder is private.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(data)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"merge-operations.json", "merge-operations.json.lock"}));
  // The mask keeps only the permission bits being compared. What remains must be exactly read,
  // write and search for the owner, with nothing for group or others.
  EXPECT_EQ(std::filesystem::status(data).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST_F(MergeStore, LoadsSurroundingWhitespaceAndDropsUnknownKeysOnTheNextSave) {
  // Whitespace around and inside the list is accepted, unlike the other trailing text refused in
  // the damaged file test.
  put(" \n [ ] \n\t");
  auto empty = load_merge_operations(data);
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_TRUE(empty.value().empty());

  Json extra = sample_json("merge-a", "/r");
  extra["colour"] = "green";
  put(Json::array({extra}).dump());
  auto loaded = load_merge_operations(data);
  ASSERT_TRUE(loaded) << loaded.error();
  ASSERT_EQ(loaded.value().size(), 1u);
  // Storing merge-b rewrites the whole list from the records that were read, so merge-a loses its
  // unknown key although it was not the record being stored.
  ASSERT_TRUE(store_merge_operation(data, sample("merge-b", "/r")));
  EXPECT_EQ(read_file(file()).find("colour"), std::string::npos);
}

// Every store operation tried here loads the list first and fails if that fails. Treating a
// damaged file as empty would let the next save erase records of merges still in progress.
TEST_F(MergeStore, DamagedFileIsReportedAndNeverWritten) {
  Json no_status = sample_json("merge-a", "/r");
  no_status.erase("status");
  struct Case {
    const char* name;
    std::string text;
    std::string message_start;
  };
  // A file of zero bytes counts as damage, whereas a missing file reads as an empty list. Elements
  // are numbered from 1 in the messages. The repeated key is reported as such even though that
  // object also lacks required keys.
  const std::vector<Case> cases = {
      {"zero bytes", "", "El estado de merges pendientes está dañado: "},
      {"object", "{}", "El estado de merges pendientes está dañado: el contenido no es una lista"},
      {"no status", Json::array({no_status}).dump(),
       "El estado de merges pendientes está dañado: elemento 1: falta la clave «status»"},
      {"trailing text", "[] x", "El estado de merges pendientes está dañado: "},
      {"twice a key", R"([{"operationId":"a","operationId":"b"}])",
       "El estado de merges pendientes está dañado: la clave «operationId» aparece dos veces en un objeto"},
      {"element not object", "[1]",
       "El estado de merges pendientes está dañado: elemento 1: el elemento no es un objeto"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(c.text);
    auto loaded = load_merge_operations(data);
    ASSERT_FALSE(loaded);
    // rfind with position 0 can match only at the start, so this is a prefix test. Some cases give
    // just the common prefix, because the rest is the parser's own wording.
    EXPECT_EQ(loaded.error().rfind(c.message_start, 0), 0u) << loaded.error();
    // The message must go on after the prefix, so a cause is given even where the case does not
    // spell it out.
    EXPECT_GT(loaded.error().size(), std::string("El estado de merges pendientes está dañado: ").size());
    auto stored = store_merge_operation(data, sample("merge-new", "/r"));
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error(), loaded.error());
    EXPECT_FALSE(remove_merge_operation(data, "merge-a"));
    EXPECT_FALSE(find_merge_operation(data, "/r", std::nullopt));
    EXPECT_FALSE(pending_merge_uses_branch(data, "/r", {"main"}));
    // The bytes must be the same after the refused store and removal, which leaves the damaged
    // text available for repair.
    EXPECT_EQ(read_file(file()), c.text);
  }
}

// A path that exists but cannot be read as a file is neither an empty list nor damage, and has its
// own message.
TEST_F(MergeStore, UnreadableFileHasTheReadMessage) {
  std::filesystem::create_directories(file());  // a folder where the file should be
  auto loaded = load_merge_operations(data);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().rfind("No se pudo leer el estado de merges pendientes: ", 0), 0u) << loaded.error();
}

// List order carries meaning: without an identifier, the last record of the repository is the one
// found, so storing a record again has to move it to the end.
TEST_F(MergeStore, FindTakesTheLastMatchAndStoreMovesARecordToTheEnd) {
  ASSERT_TRUE(store_merge_operation(data, sample("merge-early", "C:\\Work\\Repo", "failed")));
  ASSERT_TRUE(store_merge_operation(data, sample("merge-late", "C:\\Work\\Repo", "preparing")));
  ASSERT_TRUE(store_merge_operation(data, sample("merge-other", "/elsewhere")));
  // The path differs from the stored one in letter case only and still matches. The last entry in
  // the file, merge-other, belongs to another repository and is passed over, so merge-late is
  // found.
  auto found = find_merge_operation(data, "c:\\work\\repo", std::nullopt);
  // Two checks are needed: the first says the lookup worked, the second that it found a record.
  // Finding nothing is a success holding no value.
  ASSERT_TRUE(found && found.value());
  EXPECT_EQ(found.value()->operation_id, "merge-late");
  auto early = find_merge_operation(data, "C:\\Work\\Repo", std::string("merge-early"));
  ASSERT_TRUE(early && early.value());
  EXPECT_EQ(early.value()->status, "failed");
  // An identifier of another repository's record is not found.
  auto foreign = find_merge_operation(data, "C:\\Work\\Repo", std::string("merge-other"));
  ASSERT_TRUE(foreign);
  EXPECT_FALSE(foreign.value());

  // Same identifier with a new status: the old entry is replaced, not duplicated. The order early,
  // late, other becomes late, other, early, and the lookup without an identifier now gives
  // merge-early.
  MergeOperation again = sample("merge-early", "C:\\Work\\Repo", "conflicted");
  ASSERT_TRUE(store_merge_operation(data, again));
  auto now = find_merge_operation(data, "C:\\Work\\Repo", std::nullopt);
  ASSERT_TRUE(now && now.value());
  EXPECT_EQ(now.value()->operation_id, "merge-early");
  auto all = load_merge_operations(data);
  ASSERT_TRUE(all);
  std::vector<std::string> order;
  for (const auto& op : all.value()) order.push_back(op.operation_id);
  EXPECT_EQ(order, (std::vector<std::string>{"merge-late", "merge-other", "merge-early"}));

  ASSERT_TRUE(remove_merge_operation(data, "merge-late"));
  auto left = load_merge_operations(data);
  ASSERT_TRUE(left);
  EXPECT_EQ(left.value().size(), 2u);
}

TEST_F(MergeStore, PendingMergeUsesBranchCountsEveryStatusButCompletedAndAborted) {
  struct Case {
    const char* status;
    bool pending;
  };
  // Only the exact lowercase words "completed" and "aborted" end a merge. An unknown status such
  // as "paused", or "Completed" with a capital, still counts as pending, so a doubtful record
  // keeps its branches marked as in use.
  for (const Case& c : {Case{"failed", true}, Case{"conflicted", true}, Case{"paused", true}, Case{"preparing", true},
                        Case{"completed", false}, Case{"aborted", false}, Case{"Completed", true}}) {
    SCOPED_TRACE(c.status);
    // Saves the full list in place of the previous one, so each status is tested with a single
    // record in the file.
    ASSERT_TRUE(save_merge_operations(data, {sample("merge-1", "/r", c.status)}));
    // One matching name is enough, as source or as target: "feature/x" matches although "x" does
    // not. "dev" is only the original workspace branch and does not count, and an empty list of
    // names matches nothing.
    for (const auto& [names, expected] : std::vector<std::pair<std::vector<std::string>, bool>>{
             {{"main"}, c.pending}, {{"x", "feature/x"}, c.pending}, {{"dev"}, false}, {{}, false}}) {
      auto uses = pending_merge_uses_branch(data, "/r", names);
      ASSERT_TRUE(uses) << uses.error();
      EXPECT_EQ(uses.value(), expected);
    }
    auto other_repo = pending_merge_uses_branch(data, "/other", {"main"});
    ASSERT_TRUE(other_repo);
    EXPECT_FALSE(other_repo.value());
  }
}

TEST(RepositoryIdentifier, FollowsTheDocumentedExampleAndFoldsCase) {
  // Fixed values pin the identifier itself. It is stored in records and is part of worktree paths,
  // so a change in how it is computed would cut existing records off from their repository.
  EXPECT_EQ(repository_id("C:/Repo"), "c576b45a53d21158");
  EXPECT_EQ(repository_id("c:/repo"), "c576b45a53d21158");
  EXPECT_EQ(repository_id("C:\\Work\\Repo"), repository_id("c:\\work\\repo"));
  // Only letter case is folded. Slashes and backslashes stay distinct, as does a trailing slash
  // below, so one folder spelled in these ways gets different identifiers.
  EXPECT_NE(repository_id("C:/Work/Repo"), repository_id("C:\\Work\\Repo"));
  // Folding covers accented letters too, not just ASCII.
  EXPECT_EQ(repository_id("/home/ÁNGEL/Repo"), repository_id("/home/ángel/repo"));
  EXPECT_NE(repository_id("/r"), repository_id("/r/"));
  EXPECT_TRUE(std::regex_match(repository_id("/r"), std::regex("[0-9a-f]{16}")));
}

// Before a worktree is cleaned up, its recorded path is checked against the place where merges put
// theirs. The path comes from a file on disk, so it is not taken at its word.
TEST_F(MergeStore, WorktreeMustSitInTheMergeWorktreesFolder) {
  MergeOperation op = sample("merge-5-6-7", "/r");
  op.temporary_worktree_path = merge_worktree_folder(data, op.repository_id, op.operation_id);
  EXPECT_EQ(*op.temporary_worktree_path, data + "/merge-worktrees/" + op.repository_id + "/merge-5-6-7");
  auto owned = owned_merge_worktree(data, op);
  ASSERT_TRUE(owned) << owned.error();
  EXPECT_EQ(owned.value(), *op.temporary_worktree_path);

  MergeOperation rebase_folder = op;
  // The repository and operation parts are right and only the parent folder differs, so matching
  // the end of the path would not be enough.
  rebase_folder.temporary_worktree_path = data + "/rebase-worktrees/" + op.repository_id + "/merge-5-6-7";
  auto refused = owned_merge_worktree(data, rebase_folder);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Tarnwick se negó a limpiar una ruta que no reconoce como propia.");
  MergeOperation in_place = op;
  // A record without a worktree is also an error, with a message of its own, so a caller can tell
  // it from a refused path.
  in_place.temporary_worktree_path.reset();
  auto none = owned_merge_worktree(data, in_place);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "La operación no tiene un worktree temporal.");
}

TEST(MergeLog, WritesOneLineWithTheRecordsFields) {
  MergeOperation op = sample("merge-1-2-3", "/r", "merging");
  // The detail comes last and is written without quotes, so the space in "/data/a b" stays
  // readable as part of it. The returned line has no newline.
  EXPECT_EQ(merge_event_line(op, "worktree-created", "/data/a b"),
            "[mosslantern][merge] operation=merge-1-2-3 source=feature/x target=main status=merging "
            "event=worktree-created detail=/data/a b");
  ::testing::internal::CaptureStderr();
  // Logging writes the same line to standard error and adds the newline, so each event takes one
  // line.
  log_merge_event(op, "cleanup", "worktree removed and pruned");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[mosslantern][merge] operation=merge-1-2-3 source=feature/x target=main status=merging event=cleanup "
            "detail=worktree removed and pruned\n");
}

}  // namespace
}  // namespace tw::git::merges
