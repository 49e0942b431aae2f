#include "git/operations/refused_operations.h"

#include <fmt/format.h>

#include "git/operations/worktree_list.h"
#include "git/runner.h"

namespace tw::git::operations {

bool holds_conflicts(std::string_view folder, GitRunner& git) {
  auto conflicts = worktree_has_conflicts(folder, git);
  return !conflicts || conflicts.value();
}

Err undo_refused_operation(std::string_view folder, std::string_view operation, const Err& refusal, GitRunner& git) {
  auto undone = run_git(git, folder, {std::string(operation), "--abort"});
  if (undone) return refusal;
  return refusal.with_message(
      fmt::format("{}\nNo se pudo deshacer el {}: {}", refusal.message, operation, undone.error()));
}

}  // namespace tw::git::operations
