/*
 * Keeps the pending rebases and the branches awaiting a force push in two separate files, and
 * names and clears the folders a rebase uses. Each change to a file takes that file's lock, loads
 * the whole list, edits it in memory and saves it whole. The load and save functions take no lock
 * here, so code that loads, edits and saves must hold it throughout. Finders only read. A lookup
 * that matches nothing is a success with an empty optional; an error means the file could not be
 * loaded.
 */
#include "git/rebase_operations/rebase_store.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "git/operation_files.h"
#include "git/operations/operation_file.h"
#include "git/operations/worktree_ownership.h"

namespace tw::git::rebases {

using operations::kRebaseOperationFile;
using operations::kRebasePushStateFile;

Result<std::vector<RebaseOperation>> load_rebase_operations(std::string_view data_dir) {
  return operations::load_records<RebaseOperation>(data_dir, kRebaseOperationFile, rebase_operation_from_json);
}

Status save_rebase_operations(std::string_view data_dir, const std::vector<RebaseOperation>& operations) {
  return operations::save_records(data_dir, kRebaseOperationFile, operations);
}

// Matches the repository first and, if one is given, the operation identifier as well, so an
// identifier belonging to another repository finds nothing. The repository identifier is derived
// from `repo_path`, which must therefore be the same text the record was created with.
Result<std::optional<RebaseOperation>> find_rebase_operation(std::string_view data_dir, std::string_view repo_path,
                                                             const std::optional<std::string>& operation_id) {
  const std::string id = repository_id(repo_path);
  auto operations = load_rebase_operations(data_dir);
  if (!operations) return operations.err();
  auto& list = operations.value();
  // Records are appended when stored, so walking backwards returns the one stored last.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->repository_id != id) continue;
    if (operation_id && it->operation_id != *operation_id) continue;
    // Moving out is fine because the list is a local copy of the file's records.
    return std::optional<RebaseOperation>(std::move(*it));
  }
  return std::optional<RebaseOperation>{};
}

Status store_rebase_operation(std::string_view data_dir, RebaseOperation operation) {
  // The lock object stays in scope until the function returns and so covers load and save
  // together. Were it taken only for the save, two writers could load the same list and the second
  // would drop the first one's record.
  auto lock = operations::lock_operation_file(data_dir, kRebaseOperationFile);
  if (!lock) return lock.err();
  auto operations = load_rebase_operations(data_dir);
  if (!operations) return operations.err();
  auto& list = operations.value();
  // Erasing before appending makes this both insert and update, with one record per identifier. An
  // updated record moves to the end: storing A into [A, B] leaves [B, A], and A is then the first
  // one find_rebase_operation meets.
  std::erase_if(list, [&](const RebaseOperation& stored) { return stored.operation_id == operation.operation_id; });
  list.push_back(std::move(operation));
  return save_rebase_operations(data_dir, list);
}

Status remove_rebase_operation(std::string_view data_dir, std::string_view operation_id) {
  auto lock = operations::lock_operation_file(data_dir, kRebaseOperationFile);
  if (!lock) return lock.err();
  auto operations = load_rebase_operations(data_dir);
  if (!operations) return operations.err();
  auto& list = operations.value();
  // An identifier that is not in the list erases nothing and the list is saved as it was, so
  // removing twice is no error.
  std::erase_if(list, [&](const RebaseOperation& stored) { return stored.operation_id == operation_id; });
  return save_rebase_operations(data_dir, list);
}

Result<std::vector<RebasePushState>> load_rebase_push_states(std::string_view data_dir) {
  return operations::load_records<RebasePushState>(data_dir, kRebasePushStateFile, rebase_push_state_from_json);
}

Status save_rebase_push_states(std::string_view data_dir, const std::vector<RebasePushState>& states) {
  return operations::save_records(data_dir, kRebasePushStateFile, states);
}

Status record_rebase_push_state(std::string_view data_dir, RebasePushState state) {
  auto lock = operations::lock_operation_file(data_dir, kRebasePushStateFile);
  if (!lock) return lock.err();
  auto states = load_rebase_push_states(data_dir);
  if (!states) return states.err();
  auto& list = states.value();
  // The key is repository and branch together. A second rewrite of the same branch replaces the
  // earlier state whole, its remote_head_before included, while a branch of the same name in
  // another repository keeps its own.
  std::erase_if(list, [&](const RebasePushState& stored) {
    return stored.repository_id == state.repository_id && stored.branch == state.branch;
  });
  list.push_back(std::move(state));
  return save_rebase_push_states(data_dir, list);
}

// Takes the repository's identifier, not its path as find_rebase_operation does; a path passed
// here would simply match nothing.
Result<std::optional<RebasePushState>> find_rebase_push_state(std::string_view data_dir, std::string_view repository_id,
                                                              std::string_view branch) {
  auto states = load_rebase_push_states(data_dir);
  if (!states) return states.err();
  auto& list = states.value();
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (it->repository_id == repository_id && it->branch == branch) return std::optional<RebasePushState>(*it);
  return std::optional<RebasePushState>{};
}

Status remove_rebase_push_state(std::string_view data_dir, std::string_view repository_id, std::string_view branch) {
  auto lock = operations::lock_operation_file(data_dir, kRebasePushStateFile);
  if (!lock) return lock.err();
  auto states = load_rebase_push_states(data_dir);
  if (!states) return states.err();
  auto& list = states.value();
  // Uses the same key as record_rebase_push_state, so one call clears whatever that function keeps
  // for the branch.
  std::erase_if(list, [&](const RebasePushState& stored) {
    return stored.repository_id == repository_id && stored.branch == branch;
  });
  return save_rebase_push_states(data_dir, list);
}

std::string rebase_worktree_folder(std::string_view data_dir, std::string_view repository_id,
                                   std::string_view operation_id) {
  return operations::operation_worktree_folder(data_dir, kRebaseWorktreesFolder, repository_id, operation_id);
}

// Hands the recorded path over together with both identifiers, so the ownership check can compare
// it with what belongs to this operation. Callers should use the path returned here rather than
// read temporary_worktree_path themselves.
Result<std::string> owned_rebase_worktree(std::string_view data_dir, const RebaseOperation& operation) {
  return operations::owned_worktree(data_dir, kRebaseWorktreesFolder, operation.temporary_worktree_path,
                                    operation.repository_id, operation.operation_id);
}

Result<std::string> rebase_editor_dir(std::string_view data_dir, std::string_view operation_id) {
  // The identifier becomes a folder name that remove_rebase_editor deletes with its content.
  // Allowing only ASCII letters, digits and hyphens rules out slashes and dots, so "../x" is
  // refused, and so is an empty identifier, which would not name a folder of its own.
  const bool plain = !operation_id.empty() && std::all_of(operation_id.begin(), operation_id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
  if (!plain) return Err(ErrKind::Validation, "El identificador del rebase interactivo no es válido.");
  return operations::data_path(operations::data_path(data_dir, kRebaseEditorsFolder), operation_id);
}

Status remove_rebase_editor(std::string_view data_dir, const RebaseOperation& operation) {
  // Only interactive rebases have an editor folder, so for the others there is nothing to clean
  // and their identifier is not checked.
  if (!operation.interactive) return ok_status();
  auto folder = rebase_editor_dir(data_dir, operation.operation_id);
  if (!folder) return folder.err();
  struct stat info {};
  // A folder that is already gone counts as cleaned, which lets the cleanup be repeated. lstat
  // also sees a dangling link, which stat would report as missing.
  if (::lstat(folder.value().c_str(), &info) != 0) return ok_status();
  std::error_code error;
  // Links inside are removed, never followed.
  std::filesystem::remove_all(folder.value(), error);
  if (error) return Err(ErrKind::Io, "No se pudo limpiar el editor temporal: " + error.message());
  // Succeeds only once the last editor folder is gone.
  ::rmdir(operations::data_path(data_dir, kRebaseEditorsFolder).c_str());
  // The result of removing the parent is ignored: while other rebases still have editor folders in
  // it, rmdir fails and leaves it in place.
  return ok_status();
}

// Builds the line without a line break and inserts the values unescaped, so a detail containing a
// line break would spread the event over several lines.
std::string rebase_event_line(const RebaseOperation& operation, std::string_view event, std::string_view detail) {
  return fmt::format("[mosslantern][rebase] operation={} branch={} base={} status={} event={} detail={}",
                     operation.operation_id, operation.branch_to_rewrite, operation.base_branch, operation.status,
                     event, detail);
}

void log_rebase_event(const RebaseOperation& operation, std::string_view event, std::string_view detail) {
  std::string line = rebase_event_line(operation, event, detail);
  // The line break is added before writing so that the event goes out in a single fwrite rather
  // than in two pieces.
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace tw::git::rebases
