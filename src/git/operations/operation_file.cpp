/*
 * Reads and rewrites whole JSON array files in the data folder, turning each failure into an Err
 * of kind Io. Reading goes from stat to bytes to parsed value to array check; writing goes from
 * folder to text to size check to atomic replacement. Neither takes the lock itself, so a caller
 * that loads, changes and saves must hold the result of lock_operation_file across all three
 * steps.
 */
#include "git/operations/operation_file.h"

#include <sys/stat.h>

#include "core/strict_json.h"
#include "platform/local_files.h"

namespace tw::git::operations {

// The fields are filled by position and are all string_views, so two swapped messages would still
// compile. They view string literals, which live as long as the program. Each beginning ends in ":
// " because with_cause puts nothing between it and the cause.
const OperationFile kMergeOperationFile{
    "merge-operations.json",
    "No se pudo leer el estado de merges pendientes: ", "El estado de merges pendientes está dañado: ",
    "No se pudo serializar el estado del merge: ", "No se pudo guardar el estado del merge: "};
const OperationFile kRebaseOperationFile{
    "rebase-operations.json",
    "No se pudo leer el estado de rebases pendientes: ", "El estado de rebases pendientes está dañado: ",
    "No se pudo serializar el estado del rebase: ", "No se pudo guardar el estado del rebase: "};
const OperationFile kPickOperationFile{"pick-operations.json",
                                       "No se pudo leer el estado de los cherry-picks y reverts en curso: ",
                                       "El estado de los cherry-picks y reverts en curso está dañado: ",
                                       "No se pudo serializar el estado del cherry-pick o revert: ",
                                       "No se pudo guardar el estado del cherry-pick o revert: "};
const OperationFile kRebasePushStateFile{
    "rebase-push-states.json",
    "No se pudo leer el estado de Push del rebase: ", "El estado de Push del rebase está dañado: ",
    "No se pudo serializar el estado de Push del rebase: ", "No se pudo guardar el estado de Push del rebase: "};

namespace {

std::string with_cause(std::string_view start, std::string_view cause) {
  return std::string(start) + std::string(cause);
}

}  // namespace

std::string data_path(std::string_view data_dir, std::string_view name) {
  std::string out(data_dir);
  // The empty test comes first because back() on an empty string is undefined. Both "/d" and "/d/"
  // joined with "a.json" give "/d/a.json".
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

Err operation_file_damaged(const OperationFile& file, std::string_view fault) {
  return Err(ErrKind::Io, with_cause(file.damaged, fault));
}

Result<std::optional<Json>> read_operation_array(std::string_view data_dir, const OperationFile& file) {
  const std::string path = data_path(data_dir, file.name);
  struct stat info {};
  // An empty optional is a success, not an error: load_records turns it into an empty list.
  if (::stat(path.c_str(), &info) != 0) return std::optional<Json>{};
  auto bytes = platform::read_whole_file(path);
  if (!bytes) return Err(ErrKind::Io, with_cause(file.read_failed, bytes.error()));
  auto parsed = parse_outside_json(bytes.value());
  if (!parsed) return operation_file_damaged(file, parsed.error());
  // Valid JSON is not enough: `{}` is refused here, while `[]` passes as a present list with no
  // elements.
  if (!parsed.value().is_array()) return operation_file_damaged(file, "el contenido no es una lista");
  return std::optional<Json>(std::move(parsed).value());
}

Result<platform::FileLock> lock_operation_file(std::string_view data_dir, const OperationFile& file) {
  // The path handed to the lock lies in this folder, so the folder is made first.
  if (auto made = platform::ensure_private_folder(std::string(data_dir)); !made)
    return Err(ErrKind::Io, "No se pudo preparar el directorio de datos: " + made.error());
  auto lock = platform::FileLock::acquire(data_path(data_dir, file.name));
  if (!lock) return Err(ErrKind::Io, with_cause(file.write_failed, lock.error()));
  return lock;
}

Status write_operation_array(std::string_view data_dir, const OperationFile& file, const Json& array) {
  const std::string folder(data_dir);
  if (auto made = platform::ensure_private_folder(folder); !made)
    return Err(ErrKind::Io, "No se pudo preparar el directorio de datos: " + made.error());
  std::string text;
  try {
    // The strict handler throws on a string that is not valid UTF-8 instead of replacing its
    // bytes, so a path or message is never stored altered. The false leaves non-ASCII characters
    // unescaped.
    text = array.dump(2, ' ', false, Json::error_handler_t::strict);
  } catch (const Json::exception& error) {
    return Err(ErrKind::Io, with_cause(file.serialise_failed, error.what()));
  }
  // Never a file longer than a read of it takes: the operation would be left without its record.
  if (text.size() > platform::kLargestOwnFile)
    return Err(ErrKind::Io,
               with_cause(file.write_failed, "ocuparía más de " + std::to_string(platform::kLargestOwnFile >> 20) +
                                                 " MiB, más que cualquier archivo que lea Tarnwick"));
  // Reached only with the complete text in hand and within the size limit, so every earlier
  // failure leaves the old file as it was.
  if (auto written = platform::replace_file_atomically(data_path(data_dir, file.name), text); !written)
    return Err(ErrKind::Io, with_cause(file.write_failed, written.error()));
  return ok_status();
}

}  // namespace tw::git::operations
