#include "git/rebase_operations/rebase_records.h"

#include <fmt/format.h>

#include "git/operations/record_fields.h"

namespace tw::git::rebases {
namespace {

using operations::FieldReader;

constexpr std::string_view kActionWords[] = {"pick", "reword", "edit", "squash", "fixup", "drop"};

// Reads one plan step; a fault is kept in the reader.
RebaseTodoItem read_item(FieldReader& reader) {
  RebaseTodoItem item;
  item.hash = reader.text("hash");
  std::string word = reader.text("action");
  if (!reader.fault()) {
    auto action = action_from_word(word);
    if (!action)
      reader.fail("la clave «action» no es una acción conocida");
    else
      item.action = *action;
  }
  item.message = reader.defaulted_text("message", "");
  return item;
}

}  // namespace

std::string_view action_word(RebaseTodoAction action) { return kActionWords[static_cast<std::size_t>(action)]; }

std::optional<RebaseTodoAction> action_from_word(std::string_view word) {
  for (std::size_t i = 0; i < std::size(kActionWords); ++i)
    if (kActionWords[i] == word) return static_cast<RebaseTodoAction>(i);
  return std::nullopt;
}

Json to_json(const RebaseTodoItem& item) {
  Json out = Json::object();
  out["hash"] = item.hash;
  out["action"] = action_word(item.action);
  out["message"] = item.message;
  return out;
}

Json to_json(const RebaseOperation& operation) {
  Json out = Json::object();
  out["operationId"] = operation.operation_id;
  out["repositoryId"] = operation.repository_id;
  out["repositoryPath"] = operation.repository_path;
  out["branchToRewrite"] = operation.branch_to_rewrite;
  out["baseBranch"] = operation.base_branch;
  out["originalWorkspaceBranch"] = operation.original_workspace_branch;
  out["temporaryWorktreePath"] = optional_json(operation.temporary_worktree_path);
  out["startedAt"] = operation.started_at;
  out["status"] = operation.status;
  out["sourceHeadBefore"] = operation.source_head_before;
  out["baseHeadBefore"] = operation.base_head_before;
  out["isolated"] = operation.isolated;
  out["failureDetail"] = optional_json(operation.failure_detail);
  out["upstream"] = optional_json(operation.upstream);
  out["upstreamHeadBefore"] = optional_json(operation.upstream_head_before);
  out["publishedCommits"] = operation.published_commits;
  out["currentCommit"] = optional_json(operation.current_commit);
  out["appliedCommits"] = optional_json(operation.applied_commits);
  out["totalCommits"] = optional_json(operation.total_commits);
  out["interactive"] = operation.interactive;
  if (operation.interactive_todo) {
    Json plan = Json::array();
    for (const RebaseTodoItem& item : *operation.interactive_todo) plan.push_back(to_json(item));
    out["interactiveTodo"] = std::move(plan);
  } else {
    out["interactiveTodo"] = nullptr;
  }
  return out;
}

Json to_json(const RebasePushState& state) {
  Json out = Json::object();
  out["repositoryId"] = state.repository_id;
  out["repositoryPath"] = state.repository_path;
  out["branch"] = state.branch;
  out["upstream"] = state.upstream;
  out["remoteHeadBefore"] = state.remote_head_before;
  out["localHeadAfter"] = state.local_head_after;
  out["rewrittenCommits"] = state.rewritten_commits;
  out["recordedAt"] = state.recorded_at;
  return out;
}

Json to_json(const RebaseOperationResult& result) {
  Json out = Json::object();
  out["status"] = result.status;
  out["output"] = result.output;
  out["operation"] = result.operation ? to_json(*result.operation) : Json(nullptr);
  if (result.set_aside) out["setAside"] = operations::to_json(*result.set_aside);
  return out;
}

Result<RebaseTodoItem> rebase_todo_item_from_json(const Json& object) {
  if (!object.is_object()) return Err(ErrKind::Io, "un paso del plan no es un objeto");
  FieldReader reader(object);
  RebaseTodoItem item = read_item(reader);
  if (reader.fault()) return Err(ErrKind::Io, *reader.fault());
  return item;
}

Result<RebaseOperation> rebase_operation_from_json(const Json& object) {
  if (!object.is_object()) return Err(ErrKind::Io, "el elemento no es un objeto");
  FieldReader read(object);
  RebaseOperation out;
  out.operation_id = read.text("operationId");
  out.repository_id = read.text("repositoryId");
  out.repository_path = read.text("repositoryPath");
  out.branch_to_rewrite = read.text("branchToRewrite");
  out.base_branch = read.text("baseBranch");
  out.original_workspace_branch = read.text("originalWorkspaceBranch");
  out.temporary_worktree_path = read.optional_text("temporaryWorktreePath");
  out.started_at = read.u64("startedAt");
  out.status = read.text("status");
  out.source_head_before = read.text("sourceHeadBefore");
  out.base_head_before = read.text("baseHeadBefore");
  out.isolated = read.boolean("isolated");
  out.failure_detail = read.optional_text("failureDetail");
  out.upstream = read.optional_text("upstream");
  out.upstream_head_before = read.optional_text("upstreamHeadBefore");
  out.published_commits = read.defaulted_u32("publishedCommits", 0);
  out.current_commit = read.optional_text("currentCommit");
  out.applied_commits = read.optional_u32("appliedCommits");
  out.total_commits = read.optional_u32("totalCommits");
  out.interactive = read.defaulted_boolean("interactive", false);
  if (const Json* plan = read.optional_value("interactiveTodo")) {
    if (!plan->is_array()) {
      read.wrong_type("interactiveTodo");
    } else {
      std::vector<RebaseTodoItem> items;
      for (std::size_t i = 0; i < plan->size() && !read.fault(); ++i) {
        auto item = rebase_todo_item_from_json((*plan)[i]);
        if (!item)
          read.fail(fmt::format("paso {} de «interactiveTodo»: {}", i + 1, item.error()));
        else
          items.push_back(std::move(item).value());
      }
      out.interactive_todo = std::move(items);
    }
  }
  if (read.fault()) return Err(ErrKind::Io, *read.fault());
  return out;
}

Result<RebasePushState> rebase_push_state_from_json(const Json& object) {
  if (!object.is_object()) return Err(ErrKind::Io, "el elemento no es un objeto");
  FieldReader read(object);
  RebasePushState out;
  out.repository_id = read.text("repositoryId");
  out.repository_path = read.text("repositoryPath");
  out.branch = read.text("branch");
  out.upstream = read.text("upstream");
  out.remote_head_before = read.text("remoteHeadBefore");
  out.local_head_after = read.text("localHeadAfter");
  out.rewritten_commits = read.u32("rewrittenCommits");
  out.recorded_at = read.u64("recordedAt");
  if (read.fault()) return Err(ErrKind::Io, *read.fault());
  return out;
}

}  // namespace tw::git::rebases
