// The JSON array files of the merge and rebase coordinators, and of the cherry-picks and reverts
// under way, in the application data folder.
// There is no cache: every load reads the whole file anew and every save rewrites it whole.
// A save writes a temporary file beside the old one, flushes it and renames it over it, so an
// interrupted save never leaves half a file. A damaged file is reported with the kind's own
// message and never repaired, moved aside or overwritten by these operations' callers.
#pragma once

#include <fmt/format.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "platform/file_lock.h"

namespace tw::git::operations {

// One operation file: its name in the data folder and the beginnings of its four messages
// (the error text follows each).
struct OperationFile {
  std::string_view name;
  std::string_view read_failed;
  std::string_view damaged;
  std::string_view serialise_failed;
  std::string_view write_failed;
};

extern const OperationFile kMergeOperationFile;
extern const OperationFile kRebaseOperationFile;
extern const OperationFile kRebasePushStateFile;
extern const OperationFile kPickOperationFile;

// The data folder joined with `name`.
std::string data_path(std::string_view data_dir, std::string_view name);

// The file's top-level array, or none when the file does not exist. Whitespace around the
// array is allowed; anything else (an empty file, text that is not JSON, an object that names
// one key twice, something after the array, a top level that is no array) is damage.
Result<std::optional<Json>> read_operation_array(std::string_view data_dir, const OperationFile& file);

// The damage message of `file` with `fault` appended, for faults found in the elements.
Err operation_file_damaged(const OperationFile& file, std::string_view fault);

// Creates the data folder (mode 0700 for new folders), then replaces the file with the array
// pretty-printed with a two-space indent, non-ASCII text as UTF-8 and no final newline. An
// array longer than platform::kLargestOwnFile is refused with the kind's write message, as a
// read would refuse the file.
Status write_operation_array(std::string_view data_dir, const OperationFile& file, const Json& array);

// Creates the data folder like a write, then waits for the file's lock (platform::FileLock).
// A load, change and save of one file by two processes at once each hold it throughout, so
// neither writes its list over the other's change. The error is the kind's write message.
Result<platform::FileLock> lock_operation_file(std::string_view data_dir, const OperationFile& file);

// Every record of the file in file order, each read by `read` (a Result of the record); empty
// when the file does not exist. One faulty element makes the whole file damaged.
template <class Record, class Reader>
Result<std::vector<Record>> load_records(std::string_view data_dir, const OperationFile& file, Reader read) {
  auto array = read_operation_array(data_dir, file);
  if (!array) return array.err();
  std::vector<Record> out;
  if (!array.value()) return out;
  const Json& list = *array.value();
  out.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto record = read(list[i]);
    if (!record) return operation_file_damaged(file, fmt::format("elemento {}: {}", i + 1, record.error()));
    out.push_back(std::move(record).value());
  }
  return out;
}

// Rewrites the file with the records as their JSON forms (to_json).
template <class Record>
Status save_records(std::string_view data_dir, const OperationFile& file, const std::vector<Record>& records) {
  Json array = Json::array();
  for (const Record& record : records) array.push_back(to_json(record));
  return write_operation_array(data_dir, file, array);
}

}  // namespace tw::git::operations
