// The workspace state in the local SQLite file: one table, one row, one connection per call.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "workspace/workspace_state.h"

namespace tw::workspace {

inline constexpr std::string_view kWorkspaceSchema =
    "CREATE TABLE IF NOT EXISTS workspace_state (\n"
    "                    id INTEGER PRIMARY KEY CHECK (id = 1),\n"
    "                    payload TEXT NOT NULL\n"
    "                );";
inline constexpr const char* kStoreStatement = "INSERT OR REPLACE INTO workspace_state (id, payload) VALUES (1, ?1)";
inline constexpr const char* kReadStatement = "SELECT payload FROM workspace_state WHERE id = 1";
// A stored payload that cannot be read is kept beside the database, as
// "workspace-state.damaged.json" (then "-2", "-3"... for other damaged payloads), when a
// load meets it and before a save replaces it.
inline constexpr std::string_view kDamagedPayloadStem = "workspace-state";

struct ConnectionCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// Creates the folder, opens (or creates) the file and makes sure of the table.
Result<Connection> open_workspace_database(const std::string& path);

// Stores the record as the one row. A save carrying a sequence number older than one this
// process already stored is dropped, so a delayed save never overwrites a newer one.
Status write_workspace_state(const std::string& path, const WorkspaceState& state,
                             std::optional<std::uint64_t> sequence);

// The stored record, or the built-in state when no row is stored.
Result<WorkspaceState> read_workspace_state(const std::string& path);

}  // namespace tw::workspace
