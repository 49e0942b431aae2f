/*
 * Aborts a merge or rebase that Git stopped and folds the outcome into the failure that stopped
 * it. undo_refused_operation does not look for conflicts itself, so holds_conflicts has to be
 * asked first, directly or through stop_kind.
 */
#include "git/operations/refused_operations.h"

#include <fmt/format.h>

#include "git/operations/worktree_list.h"
#include "git/runner.h"

namespace tw::git::operations {

bool holds_conflicts(std::string_view folder, GitRunner& git) {
  auto conflicts = worktree_has_conflicts(folder, git);
  return !conflicts || conflicts.value();
}

std::string undone_refusal_sentence(std::string_view operation) {
  // Any word other than "merge" gets the rebase sentence.
  if (operation == "merge")
    return "Git detuvo el merge antes de crear su commit y se deshizo: no queda ningún merge pendiente.";
  return "Git detuvo el rebase sin conflictos que resolver y se deshizo: la rama quedó como estaba.";
}

Err undo_refused_operation(std::string_view folder, std::string_view operation, const Err& refusal, GitRunner& git) {
  auto undone = run_git(git, folder, {std::string(operation), "--abort"});
  // Git's own text stays the detail, also under a sentence of ours the refusal already had.
  if (undone)
    return refusal.explained(undone_refusal_sentence(operation),
                             refusal.detail.empty() ? refusal.message : refusal.detail);
  // Both texts are kept, the refusal's first and the abort's on the next line.
  return refusal.with_message(
      fmt::format("{}\nNo se pudo deshacer el {}: {}", refusal.message, operation, undone.error()));
}

}  // namespace tw::git::operations
