/*
 * Creates merge records and carries them to and from JSON. A record begins in new_merge_operation,
 * goes out through to_json for the file and for answers, and comes back through
 * merge_operation_from_json. Writer and reader share thirteen key names: renaming a required one
 * on one side makes stored records fail to load, while renaming an optional one silently loses its
 * value.
 */
#include "git/merge_operations/merge_operation.h"

#include "git/operation_files.h"
#include "git/operations/operation_ids.h"
#include "git/operations/record_fields.h"

namespace tw::git::merges {

using operations::FieldReader;
using operations::new_merge_operation_id;
using operations::unix_millis_now;

Json to_json(const MergeOperation& operation) {
  Json out = Json::object();
  out["operationId"] = operation.operation_id;
  out["repositoryId"] = operation.repository_id;
  out["repositoryPath"] = operation.repository_path;
  out["sourceBranch"] = operation.source_branch;
  out["targetBranch"] = operation.target_branch;
  out["originalWorkspaceBranch"] = operation.original_workspace_branch;
  out["temporaryWorktreePath"] = optional_json(operation.temporary_worktree_path);
  out["startedAt"] = operation.started_at;
  out["status"] = operation.status;
  out["targetHeadBefore"] = operation.target_head_before;
  out["isolated"] = operation.isolated;
  out["failureDetail"] = optional_json(operation.failure_detail);
  out["stagedTree"] = optional_json(operation.staged_tree);
  return out;
}

Result<MergeOperation> merge_operation_from_json(const Json& object) {
  if (!object.is_object()) return Err(ErrKind::Io, "el elemento no es un objeto");
  FieldReader read(object);
  MergeOperation out;
  out.operation_id = read.text("operationId");
  out.repository_id = read.text("repositoryId");
  out.repository_path = read.text("repositoryPath");
  out.source_branch = read.text("sourceBranch");
  out.target_branch = read.text("targetBranch");
  out.original_workspace_branch = read.text("originalWorkspaceBranch");
  out.temporary_worktree_path = read.optional_text("temporaryWorktreePath");
  out.started_at = read.u64("startedAt");
  out.status = read.text("status");
  out.target_head_before = read.text("targetHeadBefore");
  out.isolated = read.boolean("isolated");
  out.failure_detail = read.optional_text("failureDetail");
  out.staged_tree = read.optional_text("stagedTree");
  // The reader is asked once, after all fields: a fault in any of them discards the half-filled
  // record, so callers get a complete record or an error.
  if (read.fault()) return Err(ErrKind::Io, *read.fault());
  return out;
}

Json to_json(const MergeOperationResult& result) {
  Json out = Json::object();
  out["status"] = result.status;
  out["output"] = result.output;
  // Without a record the key stays, as null, whereas "setAside" below is left out entirely when
  // nothing was kept.
  out["operation"] = result.operation ? to_json(*result.operation) : Json(nullptr);
  if (result.set_aside) out["setAside"] = to_json(*result.set_aside);
  return out;
}

MergeOperation new_merge_operation(std::string_view repo_path, std::string_view source, std::string_view target,
                                   std::string_view workspace_branch, std::string_view target_head, bool isolated,
                                   std::optional<std::string> worktree_folder) {
  MergeOperation out;
  out.operation_id = new_merge_operation_id();
  // find_merge_operation applies the same function to its own path argument, which is how a later
  // command finds this record.
  out.repository_id = repository_id(repo_path);
  out.repository_path = std::string(repo_path);
  out.source_branch = std::string(source);
  out.target_branch = std::string(target);
  out.original_workspace_branch = std::string(workspace_branch);
  // Taken as given, not checked against `isolated`: the caller must pass a folder for an isolated
  // merge and none otherwise. The failure detail and staged tree start absent.
  out.temporary_worktree_path = std::move(worktree_folder);
  out.started_at = unix_millis_now();
  out.status = std::string(kMergePreparing);
  out.target_head_before = std::string(target_head);
  out.isolated = isolated;
  return out;
}

}  // namespace tw::git::merges
