/*
 * Marks a running rebase as being aborted, then moves the worktree's leftovers out and hands back
 * both the folder record and its notice.
 */
#include "git/rebase_operations/isolated_abort.h"

#include "git/operations/worktree_leftovers.h"
#include "git/rebase_operations/rebase_state_files.h"

namespace tw::git::rebases {

Result<std::string> keep_worktree_files(std::string_view repo_path, std::string_view worktree,
                                        std::string_view operation_id, bool rebase_running,
                                        std::optional<SetAsideFiles>& moved, GitRunner& git) {
  // Read before marking, since afterwards an earlier abort's mark would look like this call's own.
  const bool marked_before = rebase_running && abort_begun(worktree, git);
  if (rebase_running && !mark_abort_begun(worktree, git))
    return Err(ErrKind::Io, "No se pudo anotar en el estado del rebase que se va a abortar.");
  bool all_back = true;
  auto kept = operations::keep_worktree_leftovers(
      repo_path, worktree, operations::WorktreeOwner{"rebase", std::string(operation_id)}, git, &all_back);
  if (!kept) {
    // Only a mark this call made is cleared, and only while all_back holds; otherwise the rebase
    // stays marked as an abort begun.
    if (all_back && rebase_running && !marked_before) clear_abort_mark(worktree, git);
    return kept.err();
  }
  moved = std::move(kept.value().set_aside);
  return std::move(kept.value().notice);
}

}  // namespace tw::git::rebases
