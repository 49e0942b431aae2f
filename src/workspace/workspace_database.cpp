#include "workspace/workspace_database.h"

#include <mutex>

#include "core/text.h"
#include "platform/local_files.h"
#include "workspace/damaged_files.h"

namespace tw::workspace {
namespace {

constexpr int kBusyMillis = 5000;
constexpr int kOpenFlags =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

std::string db_error(sqlite3* db) { return sqlite3_errmsg(db); }

// A failed step of the database: another connection holding it past the busy wait, or the
// file not read or written.
ErrKind db_kind(sqlite3* db) {
  const int code = sqlite3_errcode(db) & 0xFF;
  return code == SQLITE_BUSY || code == SQLITE_LOCKED ? ErrKind::Locked : ErrKind::Io;
}
Err db_failure(sqlite3* db, std::string text) { return Err(db_kind(db), std::move(text)); }
Err db_failure(sqlite3* db) { return db_failure(db, db_error(db)); }

// The newest sequence number this process has stored; saves are written one at a time.
struct SaveOrder {
  std::mutex mutex;
  std::optional<std::uint64_t> newest;
};
SaveOrder& save_order() {
  static SaveOrder order;
  return order;
}

// What the row holds now: none, or its text (an unreadable value counts as damaged text).
Result<std::optional<std::string>> stored_payload(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, kReadStatement, -1, &raw, nullptr) != SQLITE_OK) return db_failure(db);
  Statement stmt(raw);
  int step = sqlite3_step(stmt.get());
  if (step == SQLITE_DONE) return std::optional<std::string>();
  if (step != SQLITE_ROW) return db_failure(db);
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt.get(), 0));
  std::string text(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), 0)));
  return std::optional<std::string>(std::move(text));
}

Status execute(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return ok_status();
  std::string text = message ? message : db_error(db);
  sqlite3_free(message);
  return db_failure(db, std::move(text));
}

// Keeps a stored payload that cannot be read beside the database before it is replaced.
Status keep_damaged_payload(sqlite3* db, const std::string& path) {
  auto current = stored_payload(db);
  if (!current) return current.err();
  if (!current.value()) return ok_status();
  const std::string& text = *current.value();
  if (tw::is_valid_utf8(text) && parse_workspace_state(text)) return ok_status();
  auto copy = keep_damaged_copy(platform::parent_folder(path), kDamagedPayloadStem, "json", text);
  if (!copy) return copy.err();
  return ok_status();
}

// A load that found the stored payload unreadable: its bytes are kept in a copy first.
Err damaged_payload(const std::string& path, const std::string& message, std::string_view bytes) {
  return Err(ErrKind::Io,
             damaged_file_report(message, path,
                                 keep_damaged_copy(platform::parent_folder(path), kDamagedPayloadStem, "json", bytes)));
}

// The database file itself is damaged: the answer names it and a copy of it.
bool is_damaged_database(sqlite3* db) {
  const int code = sqlite3_errcode(db) & 0xFF;
  return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

std::string damaged_database(const std::string& path, const std::string& message) {
  auto bytes = platform::read_whole_file(path, platform::kAnyRegularFile);
  Result<std::string> copy =
      bytes ? keep_damaged_copy(platform::parent_folder(path), "mosslantern", "sqlite3", bytes.value())
            : Result<std::string>(bytes.err());
  return damaged_file_report(message, path, copy);
}

Status store_row(sqlite3* db, const std::string& path, const std::string& payload) {
  Status begun = execute(db, "BEGIN IMMEDIATE");
  if (!begun) return begun;
  Status kept = keep_damaged_payload(db, path);
  if (!kept) {
    (void)execute(db, "ROLLBACK");
    return kept;
  }
  sqlite3_stmt* raw = nullptr;
  Status stored = ok_status();
  if (sqlite3_prepare_v2(db, kStoreStatement, -1, &raw, nullptr) != SQLITE_OK) {
    stored = db_failure(db);
  } else {
    Statement stmt(raw);
    if (sqlite3_bind_text(stmt.get(), 1, payload.data(), static_cast<int>(payload.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK ||
        sqlite3_step(stmt.get()) != SQLITE_DONE)
      stored = db_failure(db);
  }
  if (!stored) {
    (void)execute(db, "ROLLBACK");
    return stored;
  }
  return execute(db, "COMMIT");
}

}  // namespace

Result<Connection> open_workspace_database(const std::string& path) {
  Status folder = platform::ensure_private_folder(platform::parent_folder(path));
  if (!folder) return folder.err().with_message("No se pudo preparar la base local: " + folder.error());
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, kOpenFlags, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) {
    std::string text = raw ? db_error(raw) : sqlite3_errstr(rc);
    return Err(raw ? db_kind(raw) : ErrKind::Io, "No se pudo abrir la base local de Tarnwick: " + text);
  }
  if (sqlite3_busy_timeout(db.get(), kBusyMillis) != SQLITE_OK)
    return db_failure(db.get(), "No se pudo abrir la base local de Tarnwick: " + db_error(db.get()));
  Status schema = execute(db.get(), std::string(kWorkspaceSchema).c_str());
  if (!schema) {
    std::string message = "No se pudo preparar el esquema local: " + schema.error();
    if (is_damaged_database(db.get())) message = damaged_database(path, message);
    return schema.err().with_message(message);
  }
  return db;
}

Status write_workspace_state(const std::string& path, const WorkspaceState& state,
                             std::optional<std::uint64_t> sequence) {
  auto payload = serialize_workspace_state(state);
  if (!payload) return payload.err().with_message("No se pudo serializar el workspace: " + payload.error());
  SaveOrder& order = save_order();
  std::lock_guard<std::mutex> lock(order.mutex);
  if (sequence && order.newest && *sequence <= *order.newest) return ok_status();
  auto db = open_workspace_database(path);
  if (!db) return db.err();
  Status stored = store_row(db.value().get(), path, payload.value());
  if (!stored) return stored.err().with_message("No se pudo guardar el workspace: " + stored.error());
  if (sequence) order.newest = sequence;
  return ok_status();
}

Result<WorkspaceState> read_workspace_state(const std::string& path) {
  auto db = open_workspace_database(path);
  if (!db) return db.err();
  sqlite3* conn = db.value().get();
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(conn, kReadStatement, -1, &raw, nullptr) != SQLITE_OK)
    return db_failure(conn, "No se pudo leer el workspace persistido: " + db_error(conn));
  Statement stmt(raw);
  int step = sqlite3_step(stmt.get());
  if (step == SQLITE_DONE) return default_workspace_state();
  if (step != SQLITE_ROW) return db_failure(conn, "No se pudo leer el workspace persistido: " + db_error(conn));
  const bool is_text = sqlite3_column_type(stmt.get(), 0) == SQLITE_TEXT;
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt.get(), 0));
  std::string text(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), 0)));
  if (!is_text)
    return damaged_payload(path, "No se pudo leer el workspace persistido: el valor guardado no es texto", text);
  if (!tw::is_valid_utf8(text))
    return damaged_payload(path, "No se pudo leer el workspace persistido: el texto guardado no es UTF-8 válido", text);
  auto state = parse_workspace_state(text);
  if (!state) return damaged_payload(path, "El workspace persistido está dañado: " + state.error(), text);
  return state;
}

}  // namespace tw::workspace
