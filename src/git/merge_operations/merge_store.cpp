/*
 * Keeps the merge records as one list, read whole for each question and rewritten whole for each
 * change. Storing and removing take the file's lock before loading and keep it through the save,
 * so that one change does not overwrite another made in between. Loading and saving take no lock
 * themselves: code that loads, edits and saves on its own must hold it. Questions about a
 * repository match on the identifier derived from its path.
 */
#include "git/merge_operations/merge_store.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "git/operation_files.h"
#include "git/operations/operation_file.h"
#include "git/operations/worktree_ownership.h"

namespace tw::git::merges {

using operations::data_path;
using operations::kMergeOperationFile;
using operations::load_records;
using operations::lock_operation_file;
using operations::save_records;

Result<std::vector<MergeOperation>> load_merge_operations(std::string_view data_dir) {
  return load_records<MergeOperation>(data_dir, kMergeOperationFile, merge_operation_from_json);
}

Status save_merge_operations(std::string_view data_dir, const std::vector<MergeOperation>& operations) {
  return save_records(data_dir, kMergeOperationFile, operations);
}

Result<std::optional<MergeOperation>> find_merge_operation(std::string_view data_dir, std::string_view repo_path,
                                                           const std::optional<std::string>& operation_id) {
  const std::string id = repository_id(repo_path);
  auto operations = load_merge_operations(data_dir);
  if (!operations) return operations.err();
  auto& list = operations.value();
  // Walked from the end, where the newest record is. With records A, B, C, of which A and C belong
  // to this repository, no identifier gives C, and A's identifier gives A.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->repository_id != id) continue;
    if (operation_id && it->operation_id != *operation_id) continue;
    return std::optional<MergeOperation>(std::move(*it));
  }
  // No match is a success holding nothing; an error means the records could not be loaded.
  return std::optional<MergeOperation>{};
}

Status store_merge_operation(std::string_view data_dir, MergeOperation operation) {
  auto lock = lock_operation_file(data_dir, kMergeOperationFile);
  if (!lock) return lock.err();
  auto operations = load_merge_operations(data_dir);
  if (!operations) return operations.err();
  auto& list = operations.value();
  // Erasing before appending also moves an updated record: storing A again in [A, B] leaves [B,
  // A]. It must come before the push, which moves `operation` away while the test still needs its
  // identifier.
  std::erase_if(list, [&](const MergeOperation& stored) { return stored.operation_id == operation.operation_id; });
  list.push_back(std::move(operation));
  return save_merge_operations(data_dir, list);
}

Status remove_merge_operation(std::string_view data_dir, std::string_view operation_id, bool remove_if_empty) {
  auto lock = lock_operation_file(data_dir, kMergeOperationFile);
  if (!lock) return lock.err();
  auto operations = load_merge_operations(data_dir);
  if (!operations) return operations.err();
  auto& list = operations.value();
  std::erase_if(list, [&](const MergeOperation& stored) { return stored.operation_id == operation_id; });
  if (!remove_if_empty || !list.empty()) return save_merge_operations(data_dir, list);
  std::error_code failed;
  // A file that is already missing is not an error here, so removing twice succeeds.
  std::filesystem::remove(data_path(data_dir, kMergeOperationFile.name), failed);
  if (failed) return Err(ErrKind::Io, std::string(kMergeOperationFile.write_failed) + failed.message());
  return ok_status();
}

bool merge_operations_file_exists(std::string_view data_dir) {
  std::error_code failed;
  // A failed check also answers false, since the error is dropped.
  return std::filesystem::exists(data_path(data_dir, kMergeOperationFile.name), failed);
}

Result<bool> pending_merge_uses_branch(std::string_view data_dir, std::string_view repo_path,
                                       const std::vector<std::string>& names) {
  const std::string id = repository_id(repo_path);
  auto operations = load_merge_operations(data_dir);
  if (!operations) return operations.err();
  for (const MergeOperation& stored : operations.value()) {
    // A "failed" merge into "main" therefore still answers true for "main". Names are compared
    // exactly, and an empty list of names gives false.
    if (stored.repository_id != id || stored.status == kMergeCompleted || stored.status == kMergeAborted) continue;
    for (const std::string& name : names)
      if (stored.source_branch == name || stored.target_branch == name) return true;
  }
  return false;
}

std::string merge_worktree_folder(std::string_view data_dir, std::string_view repository_id,
                                  std::string_view operation_id) {
  return operations::operation_worktree_folder(data_dir, kMergeWorktreesFolder, repository_id, operation_id);
}

Result<std::string> owned_merge_worktree(std::string_view data_dir, const MergeOperation& operation) {
  // The recorded path comes from a file and cleanup deletes that folder, so callers take the
  // folder from this result, not from the record's field.
  return operations::owned_worktree(data_dir, kMergeWorktreesFolder, operation.temporary_worktree_path,
                                    operation.repository_id, operation.operation_id);
}

}  // namespace tw::git::merges
