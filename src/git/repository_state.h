// Which Git operation a repository is in the middle of, read from Git's own state in the
// folder's git directory (a linked worktree's own one). The one place that decides it:
// the status snapshot, the working-tree operations and their refusals all ask here. The
// probes never fail: any Git failure reads as "not in progress".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "git/runner.h"

namespace tw::git {

// Every operation Git is stopped in, read with one Git run.
struct RepositoryState {
  // MERGE_HEAD exists.
  bool merge = false;
  // Git keeps a rebase-merge or rebase-apply folder (also at an "edit", "break" or "exec"
  // stop, where Git shows no current patch).
  bool rebase = false;
  // CHERRY_PICK_HEAD (REVERT_HEAD) exists and no rebase holds the repository. A rebase writes
  // CHERRY_PICK_HEAD for each step it picks, until the step's commit is made; a Git killed in
  // between leaves it beside the rebase's own state. That is the rebase's step, not a pick to
  // continue or abort on its own (a continue would commit the staged work under the step's
  // message): only the rebase is reported, as Git's own status reports it.
  bool cherry_pick = false;
  bool revert = false;
};
RepositoryState read_repository_state(std::string_view folder, GitRunner& git);

// CHERRY_PICK_HEAD exists and no rebase holds the repository.
bool cherry_pick_in_progress(std::string_view folder, GitRunner& git);

// The single-commit step Git is stopped in, "cherry-pick" or "revert" (the verb Git
// continues or aborts it with), or none (as well while a rebase holds the repository).
std::optional<std::string> picking_in_progress(std::string_view folder, GitRunner& git);

// "merge", "rebase", "cherry-pick", "revert" or none, in that order.
std::optional<std::string> operation_in_progress(std::string_view folder, GitRunner& git);

// The absolute path Git gives `name` in the Git folder of the work tree at `folder` (a linked
// worktree's own one for HEAD and the operations' files), whether or not it exists; none when
// Git could not name it.
std::optional<std::string> git_file_path(std::string_view folder, std::string_view name, GitRunner& git);

}  // namespace tw::git
