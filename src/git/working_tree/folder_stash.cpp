// The folder stash: a temporary copy of the index keeps only the folder's staged changes,
// so `git stash push` records and cleans that folder alone and every other staged or
// unstaged change stays where it is.
#include "git/working_tree/folder_actions.h"
#include "git/working_tree/index_copy.h"
#include "git/working_tree/staging.h"
#include "git/working_tree/stashes.h"

namespace tw::git {

Status stash_folder(std::string_view root, const std::string& folder_text, const std::string& pathspec,
                    GitRunner& git) {
  if (!has_head_commit(root, git)) return Err(ErrKind::Validation, "Crea el primer commit antes de guardar un stash.");
  auto index = repository_index_path(root, git);
  if (!index) return index.err();
  auto temporary = copy_index_beside(index.value());
  if (!temporary) return temporary.err();
  EnvPairs with_temporary = {{"GIT_INDEX_FILE", temporary.value()}};
  std::string exclusion = ":(top,literal,exclude)" + folder_text;

  Status outcome = ok_status();
  if (auto kept = run_git_with_magic(git, root, {"reset", "-q", "HEAD", "--", ".", exclusion}, with_temporary); !kept)
    outcome = kept.err();
  if (outcome) {
    auto stashed = run_git_with_magic(
        git, root, stash_command({"push", "--include-untracked", "-m", "Cambios en " + folder_text, "--", pathspec}),
        with_temporary);
    if (!stashed) outcome = stashed.err();
  }
  if (outcome) outcome = unstage_folder(root, pathspec, true, git);
  remove_index_copy(temporary.value());
  return outcome;
}

}  // namespace tw::git
