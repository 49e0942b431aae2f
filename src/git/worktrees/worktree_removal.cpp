#include "git/worktrees/worktree_removal.h"

#include <sys/stat.h>

#include "core/text.h"
#include "git/repository_state.h"
#include "git/validators.h"
#include "git/working_tree/answers.h"
#include "git/worktrees/unfinished_worktree.h"
#include "git/worktrees/worktree_list.h"
#include "git/worktrees/worktree_paths.h"

namespace tw::git {
namespace {

// A registered worktree to remove, and whether a killed `git worktree add` left it half made.
struct RemovalTarget {
  GitWorktree worktree;
  bool unfinished = false;
};

// The target when it may be removed at all: secondary, not the one open in this tab, unlocked
// (or locked only by an addition that never finished), not prunable, and a real folder.
Result<RemovalTarget> removable_target(std::string_view root, std::string_view path, GitRunner& git) {
  auto worktree = find_registered_worktree(root, path, git);
  if (!worktree) return worktree.err();
  const GitWorktree& target = worktree.value();
  if (target.is_main) return Err(ErrKind::Validation, "El worktree principal no se puede eliminar desde Tarnwick.");
  if (same_worktree_path(target.path, root))
    return Err(ErrKind::Validation, "Cierra esta pestaña antes de eliminar el worktree que está abierto.");
  const bool unfinished = is_unfinished_addition(root, target, git);
  if (target.locked && !unfinished) return Err(ErrKind::Validation, "Desbloquea el worktree antes de eliminarlo.");
  if (target.prunable)
    return Err(ErrKind::Validation, "El worktree está marcado como prunable; no se eliminará automáticamente.");
  struct stat info {};
  if (::lstat(target.path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    return Err(ErrKind::Validation, "No se eliminará un worktree cuya carpeta sea un enlace simbólico.");
  if (::stat(target.path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return Err(ErrKind::NotFound, "La carpeta del worktree ya no existe. Revísala con Git antes de podarla.");
  return RemovalTarget{std::move(worktree).value(), unfinished};
}

// The commits only this worktree's HEAD holds; none without a HEAD commit.
Result<std::uint64_t> commits_only_in(std::string_view root, const GitWorktree& target, GitRunner& git) {
  if (target.head.empty()) return std::uint64_t{0};
  return count_commits_only_at(root, target.head, git);
}

}  // namespace

Json to_json(const WorktreeRemovalCheck& check) {
  Json out = Json::object();
  out["head"] = check.head;
  out["lostCommits"] = check.lost_commits;
  out["lostCommitsMessage"] =
      check.lost_commits == 0 ? Json(nullptr) : Json(lost_commits_message(check.lost_commits, check.head));
  out["ignoredFiles"] = check.ignored_files;
  return out;
}

std::string lost_commits_message(std::uint64_t count, std::string_view head) {
  const std::string commits = count == 1 ? "1 commit que no está" : std::to_string(count) + " commits que no están";
  const std::string lost = count == 1 ? "se perdería" : "se perderían";
  return "El worktree tiene " + commits + " en ninguna rama ni etiqueta y " + lost +
         " al eliminarlo. Crea una rama en su HEAD (" + std::string(head.substr(0, 7)) + ") antes de eliminarlo.";
}

Result<std::uint64_t> count_commits_only_at(std::string_view root, std::string_view head, GitRunner& git) {
  Status hash = validate_commit_hash(head);
  if (!hash) return hash.err();
  auto out = trim_git_output(
      run_git(git, root, {"rev-list", "--count", std::string(head), "--not", "--branches", "--tags", "--remotes"}));
  if (!out) return out.err();
  auto count = parse_u64(out.value());
  if (!count) return Err(ErrKind::Git, "Git no devolvió un número de commits válido: " + out.value());
  return *count;
}

Result<std::vector<std::string>> list_ignored_files(std::string_view folder, GitRunner& git) {
  auto out = run_git(git, folder, {"ls-files", "-z", "--others", "--ignored", "--exclude-standard", "--directory"});
  if (!out) return out.err();
  std::vector<std::string> files;
  for (std::string_view name : split(out.value(), '\0'))
    if (!name.empty()) files.emplace_back(name);
  return files;
}

Status ensure_worktree_removable(std::string_view folder, GitRunner& git) {
  auto status = run_git(git, folder, {"status", "--porcelain=v2", "--untracked-files=all"});
  if (!status) return status.err();
  for (std::string_view line : split_lines(status.value())) {
    std::string_view entry = trim_view(line);
    if (!entry.empty() && entry.front() != '#')
      return Err(ErrKind::Validation,
                 "El worktree tiene cambios locales. Guarda, prepara o descarta esos cambios antes de eliminarlo.");
  }
  // Git's state files decide, so a rebase stopped at an "edit" or "break" step, which shows
  // no current patch, still keeps its worktree.
  RepositoryState state = read_repository_state(folder, git);
  if (state.merge || state.cherry_pick || state.revert)
    return Err(ErrKind::Validation,
               "El worktree tiene una operación Git pendiente. Resuélvela o abórtala antes de eliminarlo.");
  if (state.rebase)
    return Err(ErrKind::Validation,
               "El worktree tiene un rebase pendiente. Resuélvelo o abórtalo antes de eliminarlo.");
  return ok_status();
}

Result<WorktreeRemovalCheck> inspect_worktree_removal(std::string_view root, std::string_view path, GitRunner& git) {
  auto target = removable_target(root, path, git);
  if (!target) return target.err();
  WorktreeRemovalCheck check;
  // A half-made worktree holds no commit and no file of its own.
  if (target.value().unfinished) return check;
  const GitWorktree& worktree = target.value().worktree;
  check.head = worktree.head;
  auto lost = commits_only_in(root, worktree, git);
  if (!lost) return lost.err();
  check.lost_commits = lost.value();
  auto ignored = list_ignored_files(worktree.path, git);
  if (!ignored) return ignored.err();
  check.ignored_files = std::move(ignored).value();
  return check;
}

Result<std::string> remove_worktree(std::string_view root, std::string_view path, GitRunner& git) {
  auto target = removable_target(root, path, git);
  if (!target) return target.err();
  const GitWorktree& worktree = target.value().worktree;
  // Without an index every file of a half-made worktree looks changed to Git, and its lock is
  // the killed addition's own: both are overridden, for this worktree only.
  if (target.value().unfinished)
    return trim_git_output(run_git(git, root, {"worktree", "remove", "--force", "--force", worktree.path}));
  Status removable = ensure_worktree_removable(worktree.path, git);
  if (!removable) return removable.err();
  // Git removes a detached worktree with its HEAD and that HEAD's reflog: commits made there
  // and kept by no ref would be reachable from nothing.
  auto lost = commits_only_in(root, worktree, git);
  if (!lost) return lost.err();
  if (lost.value() > 0) return Err(ErrKind::Validation, lost_commits_message(lost.value(), worktree.head));
  return trim_git_output(run_git(git, root, {"worktree", "remove", worktree.path}));
}

}  // namespace tw::git
