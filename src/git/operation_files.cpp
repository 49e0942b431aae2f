#include "git/operation_files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/json.h"
#include "core/text.h"
#include "git/branches/lower_case.h"

namespace tw::git {
namespace {

// ---- SipHash-1-3 with both keys zero -------------------------------------------------------

std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  std::uint64_t v0 = 0x736f6d6570736575ULL, v1 = 0x646f72616e646f6dULL, v2 = 0x6c7967656e657261ULL,
                v3 = 0x7465646279746573ULL;
  void round() {
    v0 += v1, v1 = rotl(v1, 13), v1 ^= v0, v0 = rotl(v0, 32);
    v2 += v3, v3 = rotl(v3, 16), v3 ^= v2;
    v0 += v3, v3 = rotl(v3, 21), v3 ^= v0;
    v2 += v1, v1 = rotl(v1, 17), v1 ^= v2, v2 = rotl(v2, 32);
  }
  void absorb(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

std::uint64_t siphash13(std::string_view bytes) {
  SipState s;
  std::size_t full = bytes.size() / 8 * 8;
  auto byte = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])); };
  for (std::size_t i = 0; i < full; i += 8) {
    std::uint64_t m = 0;
    for (int k = 0; k < 8; ++k) m |= byte(i + k) << (8 * k);
    s.absorb(m);
  }
  std::uint64_t last = static_cast<std::uint64_t>(bytes.size() & 0xFF) << 56;
  for (std::size_t i = full; i < bytes.size(); ++i) last |= byte(i) << (8 * (i - full));
  s.absorb(last);
  s.v2 ^= 0xFF;
  s.round(), s.round(), s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// ---- Record shapes ------------------------------------------------------------------------

enum class Kind : std::uint8_t { Text, U64, U32, Bool, Action, TodoList };
enum class Presence : std::uint8_t { Required, Optional, Defaulted };

struct Field {
  std::string_view key;
  Kind kind;
  Presence presence;
};

using enum Kind;
using enum Presence;

constexpr Field kMergeFields[] = {
    {"operationId", Text, Required},
    {"repositoryId", Text, Required},
    {"repositoryPath", Text, Required},
    {"sourceBranch", Text, Required},
    {"targetBranch", Text, Required},
    {"originalWorkspaceBranch", Text, Required},
    {"temporaryWorktreePath", Text, Optional},
    {"startedAt", U64, Required},
    {"status", Text, Required},
    {"targetHeadBefore", Text, Required},
    {"isolated", Bool, Required},
    {"failureDetail", Text, Optional},
};

constexpr Field kRebaseFields[] = {
    {"operationId", Text, Required},
    {"repositoryId", Text, Required},
    {"repositoryPath", Text, Required},
    {"branchToRewrite", Text, Required},
    {"baseBranch", Text, Required},
    {"originalWorkspaceBranch", Text, Required},
    {"temporaryWorktreePath", Text, Optional},
    {"startedAt", U64, Required},
    {"status", Text, Required},
    {"sourceHeadBefore", Text, Required},
    {"baseHeadBefore", Text, Required},
    {"isolated", Bool, Required},
    {"failureDetail", Text, Optional},
    {"upstream", Text, Optional},
    {"upstreamHeadBefore", Text, Optional},
    {"publishedCommits", U32, Defaulted},
    {"currentCommit", Text, Optional},
    {"appliedCommits", U32, Optional},
    {"totalCommits", U32, Optional},
    {"interactive", Bool, Defaulted},
    {"interactiveTodo", TodoList, Optional},
};

constexpr Field kTodoFields[] = {{"hash", Text, Required}, {"action", Action, Required}, {"message", Text, Defaulted}};

bool is_action(const std::string& word) {
  for (const char* known : {"pick", "reword", "edit", "squash", "fixup", "drop"})
    if (word == known) return true;
  return false;
}

std::optional<std::string> check_object(const Json& object, std::span<const Field> fields);

// The fault of one value, or none.
std::optional<std::string> check_value(const Json& value, const Field& field) {
  std::string wrong = fmt::format("la clave «{}» tiene un valor del tipo equivocado", field.key);
  switch (field.kind) {
    case Text:
      if (!value.is_string()) return wrong;
      return std::nullopt;
    case U64:
      if (!value.is_number_unsigned()) return wrong;
      return std::nullopt;
    case U32:
      if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 0xFFFFFFFFULL) return wrong;
      return std::nullopt;
    case Bool:
      if (!value.is_boolean()) return wrong;
      return std::nullopt;
    case Action:
      if (!value.is_string() || !is_action(value.get<std::string>()))
        return fmt::format("la clave «{}» no es una acción conocida", field.key);
      return std::nullopt;
    case TodoList:
      if (!value.is_array()) return wrong;
      for (const Json& item : value) {
        if (!item.is_object()) return fmt::format("un paso de «{}» no es un objeto", field.key);
        if (auto fault = check_object(item, kTodoFields)) return fault;
      }
      return std::nullopt;
  }
  return wrong;
}

std::optional<std::string> check_object(const Json& object, std::span<const Field> fields) {
  for (const Field& field : fields) {
    auto found = object.find(field.key);
    if (found == object.end()) {
      if (field.presence == Required) return fmt::format("falta la clave «{}»", field.key);
      continue;
    }
    if (found->is_null() && field.presence == Optional) continue;
    if (auto fault = check_value(*found, field)) return fault;
  }
  return std::nullopt;
}

std::optional<std::string> optional_text(const Json& object, std::string_view key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  return found->get<std::string>();
}

// ---- Files --------------------------------------------------------------------------------

struct FileMessages {
  std::string_view name;
  std::string_view read;
  std::string_view damaged;
  std::span<const Field> fields;
  std::string_view source_key;
  std::string_view target_key;
};

constexpr FileMessages kMergeFile{kMergeOperationsFile,
                                  "No se pudo leer el estado de merges pendientes: ",
                                  "El estado de merges pendientes está dañado: ",
                                  kMergeFields,
                                  "sourceBranch",
                                  "targetBranch"};
constexpr FileMessages kRebaseFile{kRebaseOperationsFile,
                                   "No se pudo leer el estado de rebases pendientes: ",
                                   "El estado de rebases pendientes está dañado: ",
                                   kRebaseFields,
                                   "branchToRewrite",
                                   "baseBranch"};

std::string join_path(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

// The file's bytes; none when it does not exist (its metadata cannot be read).
Result<std::optional<std::string>> read_whole(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::optional<std::string>{};
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Err(ErrKind::Io, std::strerror(errno));
  std::string bytes;
  char buffer[16384];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int code = errno;
      ::close(fd);
      return Err(ErrKind::Io, std::strerror(code));
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return std::optional<std::string>(std::move(bytes));
}

// Parses the whole text as JSON, refusing an object that names one key twice.
Result<Json> parse_strict(const std::string& text) {
  std::vector<std::vector<std::string>> open_objects;
  std::optional<std::string> duplicate;
  Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) {
      open_objects.emplace_back();
    } else if (event == Json::parse_event_t::object_end) {
      if (!open_objects.empty()) open_objects.pop_back();
    } else if (event == Json::parse_event_t::key && !open_objects.empty()) {
      std::string key = parsed.get<std::string>();
      auto& seen = open_objects.back();
      for (const auto& earlier : seen)
        if (earlier == key && !duplicate) duplicate = key;
      seen.push_back(std::move(key));
    }
    return true;
  };
  try {
    Json parsed = Json::parse(text, watch);
    if (duplicate) return Err(fmt::format("la clave «{}» aparece dos veces en un objeto", *duplicate));
    return parsed;
  } catch (const Json::exception& error) {
    return Err(error.what());
  }
}

Result<std::vector<StoredOperation>> load_file(std::string_view data_dir, const FileMessages& file) {
  auto bytes = read_whole(join_path(data_dir, file.name));
  if (!bytes) return Err(ErrKind::Io, std::string(file.read) + bytes.error());
  std::vector<StoredOperation> records;
  if (!bytes.value()) return records;
  auto parsed = parse_strict(*bytes.value());
  if (!parsed) return Err(ErrKind::Io, std::string(file.damaged) + parsed.error());
  const Json& list = parsed.value();
  if (!list.is_array()) return Err(ErrKind::Io, std::string(file.damaged) + "el contenido no es una lista");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json& item = list[i];
    std::optional<std::string> fault =
        item.is_object() ? check_object(item, file.fields) : std::optional<std::string>("no es un objeto");
    if (fault) return Err(ErrKind::Io, fmt::format("{}elemento {}: {}", file.damaged, i + 1, *fault));
    StoredOperation record;
    record.operation_id = item["operationId"].get<std::string>();
    record.repository_id = item["repositoryId"].get<std::string>();
    record.repository_path = item["repositoryPath"].get<std::string>();
    record.source = item[file.source_key].get<std::string>();
    record.target = item[file.target_key].get<std::string>();
    record.status = item["status"].get<std::string>();
    record.temporary_worktree_path = optional_text(item, "temporaryWorktreePath");
    records.push_back(std::move(record));
  }
  return records;
}

}  // namespace

std::string repository_id(std::string_view path_text) {
  std::string bytes = unicode_lower(decode_utf8_lossy(path_text));
  bytes += '\xFF';
  return fmt::format("{:016x}", siphash13(bytes));
}

Result<std::vector<StoredOperation>> load_stored_merges(std::string_view data_dir) {
  return load_file(data_dir, kMergeFile);
}

Result<std::vector<StoredOperation>> load_stored_rebases(std::string_view data_dir) {
  return load_file(data_dir, kRebaseFile);
}

Result<bool> pending_merge_uses_branch(std::string_view data_dir, std::string_view repo_path,
                                       const std::vector<std::string>& names) {
  std::string id = repository_id(repo_path);
  auto merges = load_stored_merges(data_dir);
  if (!merges) return merges.err();
  for (const StoredOperation& merge : merges.value()) {
    if (merge.repository_id != id || merge.status == "completed" || merge.status == "aborted") continue;
    for (const std::string& name : names)
      if (merge.source == name || merge.target == name) return true;
  }
  return false;
}

Result<std::optional<StoredOperation>> find_stored_rebase(std::string_view data_dir, std::string_view repo_path) {
  std::string id = repository_id(repo_path);
  auto rebases = load_stored_rebases(data_dir);
  if (!rebases) return rebases.err();
  for (auto it = rebases.value().rbegin(); it != rebases.value().rend(); ++it)
    if (it->repository_id == id) return std::optional<StoredOperation>(std::move(*it));
  return std::optional<StoredOperation>{};
}

}  // namespace tw::git
