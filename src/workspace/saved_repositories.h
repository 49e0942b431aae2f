// The saved repository list: repositories.json in the application data folder, newest
// first, read and written whole on every call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace tw::workspace {

inline constexpr std::size_t kSavedRepositoryLimit = 12;

struct SavedRepository {
  std::string path;
  std::string name;
  std::uint64_t last_opened_at = 0;
  bool operator==(const SavedRepository&) const = default;
};

using SavedRepositoryList = std::vector<SavedRepository>;

// A missing file is the empty list; a damaged one is reported, never replaced. Entries whose
// path is_listable_saved_path refuses are left out.
Result<SavedRepositoryList> load_saved_repositories(const std::string& file);
Status store_saved_repositories(const std::string& file, const SavedRepositoryList& list);

// Reads the list, stores it as `change` leaves it and answers the stored list, holding the
// list's lock from the read to the write: another process (a second window, a command
// runner) changing the list at the same time changes it before or after, never over it.
Result<SavedRepositoryList> update_saved_repositories(
    const std::string& file, const std::function<SavedRepositoryList(SavedRepositoryList)>& change);

// Pretty-printed with two-space indentation, keys path, name, lastOpenedAt.
Result<std::string> serialize_saved_repositories(const SavedRepositoryList& list);
Result<SavedRepositoryList> parse_saved_repositories(std::string_view text);
Json saved_repositories_json(const SavedRepositoryList& list);
// The list as the commands answer it: the stored records, with `"missing": true` on an entry
// whose folder is gone. Read at answer time, never stored.
Json saved_repositories_answer(const SavedRepositoryList& list);

// The list after opening `path`: that entry first with time `now`, at most 12 entries.
SavedRepositoryList with_remembered(SavedRepositoryList list, const std::string& path, const std::string& name,
                                    std::uint64_t now);
// The list without any entry of exactly this path.
SavedRepositoryList without(SavedRepositoryList list, const std::string& path);

// Whole seconds since 1970 on the system clock; 0 before 1970.
std::uint64_t unix_now();

}  // namespace tw::workspace
