/*
 * Keeps the list of opened repositories in a JSON file and converts it between that file, a vector
 * of records and the JSON given as an answer. Loading checks the encoding, parses the records and
 * drops paths that may not be listed. Changes run through update_saved_repositories, which loads,
 * edits and stores under one lock; with_remembered and without are pure list edits that touch no
 * file. Nothing is cached between calls, so the file is the only shared state.
 */
#include "workspace/saved_repositories.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>

#include "core/text.h"
#include "platform/file_lock.h"
#include "platform/local_files.h"
#include "workspace/damaged_files.h"
#include "workspace/json_cursor.h"
#include "workspace/saved_repository_paths.h"

namespace tw::workspace {

Json saved_repositories_json(const SavedRepositoryList& list) {
  Json out = Json::array();
  for (const auto& entry : list)
    out.push_back(Json{{"path", entry.path}, {"name", entry.name}, {"lastOpenedAt", entry.last_opened_at}});
  return out;
}

Json saved_repositories_answer(const SavedRepositoryList& list) {
  Json out = saved_repositories_json(list);
  for (Json& entry : out) {
    std::error_code error;
    // The error_code overload reports a failed lookup through its result instead of throwing, so
    // one unreadable path cannot spoil the whole answer. Links are followed, so a link whose
    // target is gone counts as missing.
    const auto type = std::filesystem::status(entry["path"].get<std::string>(), error).type();
    // A folder that cannot be read now (no access) is not called gone.
    if (type == std::filesystem::file_type::not_found) entry["missing"] = true;
  }
  return out;
}

Result<std::string> serialize_saved_repositories(const SavedRepositoryList& list) {
  try {
    return saved_repositories_json(list).dump(2);
  } catch (const std::exception& e) {
    return Err(ErrKind::Validation, e.what());
  }
}

Result<SavedRepositoryList> parse_saved_repositories(std::string_view text) {
  JsonCursor in(text, true);
  SavedRepositoryList list;
  Status s = in.read_array("a sequence", [&]() -> Status {
    SavedRepository entry;
    auto field = [&](std::size_t i) -> Status {
      // The index follows the key list given to read_record below: 0 is path, 1 is name and 2 is
      // lastOpenedAt. Reordering those keys means changing these tests too.
      if (i == 2) {
        auto n = in.read_unsigned(UINT64_MAX, "u64");
        if (!n) return n.err();
        entry.last_opened_at = n.value();
        return ok_status();
      }
      auto v = in.read_string("a string");
      if (!v) return v.err();
      (i == 0 ? entry.path : entry.name) = std::move(v).value();
      return ok_status();
    };
    Status fields = in.read_record("struct SavedRepository", {"path", "name", "lastOpenedAt"}, field);
    if (!fields) return fields;
    list.push_back(std::move(entry));
    return ok_status();
  });
  if (!s) return s.err();
  Status end = in.finish();
  if (!end) return end.err();
  return list;
}

Result<SavedRepositoryList> load_saved_repositories(const std::string& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return SavedRepositoryList{};
  auto text = platform::read_whole_file(file);
  if (!text) return Err(ErrKind::Io, "No se pudo leer la configuración local: " + text.error());
  // A damaged list is kept in a copy, so the user keeps it whatever happens to the file.
  auto damaged = [&](const std::string& message) {
    return Err(ErrKind::Io, damaged_file_report(message, file,
                                                keep_damaged_copy(platform::parent_folder(file), "repositories", "json",
                                                                  text.value())));
  };
  // Checked before parsing, so that bad encoding gets its own message instead of a parse error.
  if (!tw::is_valid_utf8(text.value()))
    return damaged("No se pudo leer la configuración local: el archivo no contiene texto UTF-8 válido");
  auto list = parse_saved_repositories(text.value());
  if (!list) return damaged("La configuración local está dañada: " + list.error());
  // An entry that names a file or carries a control character was never a repository.
  std::erase_if(list.value(), [](const SavedRepository& entry) { return !is_listable_saved_path(entry.path); });
  return list;
}

// Takes no lock itself; update_saved_repositories calls it while already holding one. The text is
// complete before the file is touched, so a failed serialization leaves the old list in place.
Status store_saved_repositories(const std::string& file, const SavedRepositoryList& list) {
  Status folder = platform::ensure_private_folder(platform::parent_folder(file));
  if (!folder) return folder.err().with_message("No se pudo preparar la configuración local: " + folder.error());
  auto text = serialize_saved_repositories(list);
  if (!text) return text.err().with_message("No se pudo serializar la configuración local: " + text.error());
  Status written = platform::replace_file_atomically(file, text.value());
  if (!written) return Err(ErrKind::Io, "No se pudo guardar la configuración local: " + written.error());
  return ok_status();
}

Result<SavedRepositoryList> update_saved_repositories(
    const std::string& file, const std::function<SavedRepositoryList(SavedRepositoryList)>& change) {
  Status folder = platform::ensure_private_folder(platform::parent_folder(file));
  if (!folder) return folder.err().with_message("No se pudo preparar la configuración local: " + folder.error());
  auto lock = platform::FileLock::acquire(file);
  if (!lock) return lock.err().with_message("No se pudo bloquear la configuración local: " + lock.error());
  auto list = load_saved_repositories(file);
  // Returning here, before `change` runs, keeps a damaged file from being overwritten with a fresh
  // list.
  if (!list) return list.err();
  SavedRepositoryList updated = change(std::move(list).value());
  Status stored = store_saved_repositories(file, updated);
  if (!stored) return stored.err();
  return updated;
}

SavedRepositoryList with_remembered(SavedRepositoryList list, const std::string& path, const std::string& name,
                                    std::uint64_t now) {
  // Removing the old entry first keeps the path unique and frees its place. With 12 entries,
  // reopening a listed path goes 12, 11, 12 and loses nothing, while a new path makes 13 and the
  // last entry is cut.
  list = without(std::move(list), path);
  list.insert(list.begin(), SavedRepository{path, name, now});
  if (list.size() > kSavedRepositoryLimit) list.resize(kSavedRepositoryLimit);
  return list;
}

SavedRepositoryList without(SavedRepositoryList list, const std::string& path) {
  // Compares the exact text, so "/a" and "/a/" are different entries.
  std::erase_if(list, [&](const SavedRepository& entry) { return entry.path == path; });
  return list;
}

std::uint64_t unix_now() {
  auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Tested before the cast, because -1 would turn into the largest unsigned value and look like
  // the newest time.
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

}  // namespace tw::workspace
