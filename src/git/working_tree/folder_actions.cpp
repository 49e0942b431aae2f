#include "git/working_tree/folder_actions.h"

#include <unistd.h>

#include <optional>

#include "git/index_writes.h"
#include "git/validators.h"
#include "git/working_tree/conflicts.h"
#include "git/working_tree/index_copy.h"
#include "git/working_tree/staging.h"

namespace tw::git {
namespace {

bool plain_components(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos) return false;
    start = end + 1;
  }
  return true;
}

Status as_status(const Result<std::string>& run) {
  if (!run) return run.err();
  return ok_status();
}

// Unstage, restore and clean; when a step after the unstage fails, the index is put back
// so that staged versions the work tree no longer holds are not lost with the failure.
Status discard_folder(std::string_view root, const std::string& pathspec, GitRunner& git) {
  auto index = repository_index_path(root, git);
  if (!index) return index.err();
  std::optional<std::string> snapshot;
  if (::access(index.value().c_str(), F_OK) == 0) {
    auto copy = copy_index_beside(index.value());
    if (!copy) return copy.err();
    snapshot = std::move(copy).value();
  }
  if (auto unstaged = unstage_folder(root, pathspec, has_head_commit(root, git), git); !unstaged) {
    if (snapshot) remove_index_copy(*snapshot);
    return unstaged;
  }
  Status outcome = ok_status();
  auto tracked = run_git_with_magic(git, root, {"ls-files", "--", pathspec});
  if (!tracked) outcome = tracked.err();
  if (outcome && !tracked.value().empty())
    outcome = as_status(run_git_with_magic(git, root, {"restore", "--worktree", "--", pathspec}));
  if (outcome) outcome = as_status(run_git_with_magic(git, root, {"clean", "-fd", "--", pathspec}));
  if (!snapshot) return outcome;
  if (outcome) {
    remove_index_copy(*snapshot);
    return outcome;
  }
  return put_index_back(*snapshot, index.value(), outcome.err());
}

}  // namespace

Status unstage_folder(std::string_view root, const std::string& pathspec, bool with_head, GitRunner& git) {
  if (with_head) return as_status(run_git_with_magic(git, root, {"reset", "-q", "HEAD", "--", pathspec}));
  // Without a first commit there is nothing to reset to: the entries only leave the index.
  return as_status(
      run_git_with_magic(git, root, {"rm", "-r", "--cached", "-q", "-f", "--ignore-unmatch", "--", pathspec}));
}

Status change_repository_folder(const std::string& root, const std::string& folder_path, const std::string& action,
                                GitRunner& git) {
  if (auto relative = validate_work_tree_path(root, folder_path, git); !relative) return relative.err();
  std::string folder = folder_path;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  if (!plain_components(folder)) return Err(ErrKind::Validation, "Selecciona una carpeta dentro del repositorio.");
  std::string folder_text = folder + "/";
  std::string pathspec = ":(top,literal)" + folder_text;
  IndexWriteTurn turn(root);
  if (action == "stage") {
    // A conflicted file inside is marked resolved too; with markers left in it, only its own
    // staging (which asks first) may do that.
    if (auto left = refuse_left_markers_under(root, pathspec, git); !left) return left;
    return as_status(run_git_with_magic(git, root, {"add", "-A", "--", pathspec}));
  }
  if (action == "unstage") return unstage_folder(root, pathspec, has_head_commit(root, git), git);
  if (action == "discard") return discard_folder(root, pathspec, git);
  if (action == "stash") return stash_folder(root, folder_text, pathspec, git);
  return Err(ErrKind::Validation, "La acción de carpeta no es válida.");
}

}  // namespace tw::git
