#include "git/worktrees/worktree_changes.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/text.h"
#include "git/branch_checks.h"
#include "git/validators.h"
#include "git/working_tree/answers.h"
#include "git/worktrees/worktree_list.h"
#include "git/worktrees/worktree_paths.h"

namespace tw::git {
namespace {

std::string in_quotes(std::string_view name) { return "«" + std::string(name) + "»"; }

bool path_exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

bool has_white_space(std::string_view text) { return split_whitespace(text).size() != 1; }

// A `git worktree add` about to run, with what it may leave behind when it fails.
struct WorktreeAddition {
  std::string location;
  bool folder_existed = false;            // the empty folder was there before
  std::optional<std::string> new_branch;  // made by "-b"
  std::string start_hash;                 // where the new branch was made
};

// Puts back what a failed `git worktree add` changed: Git makes the branch of "-b" before
// the worktree and keeps it when the worktree fails, and a failing post-checkout hook is
// reported after the worktree was made. Everything in that folder came from this run, as
// the folder was missing or empty. The cause of a failed restore, or none.
std::optional<std::string> undo_failed_addition(std::string_view root, const WorktreeAddition& add, GitRunner& git) {
  auto worktrees = read_worktrees(root, git);
  if (!worktrees) return worktrees.error();
  for (const GitWorktree& worktree : worktrees.value()) {
    if (worktree.is_main || !same_worktree_path(worktree.path, add.location)) continue;
    auto removed = run_git(git, root, {"worktree", "remove", "--force", worktree.path});
    if (!removed) return removed.error();
  }
  if (add.folder_existed)
    ::mkdir(add.location.c_str(), 0777);
  else
    ::rmdir(add.location.c_str());  // only ever removes an empty folder
  if (add.new_branch) {
    const std::string ref = "refs/heads/" + *add.new_branch;
    if (git_succeeds(git, root, {"rev-parse", "-q", "--verify", ref})) {
      auto dropped = run_git(git, root, {"update-ref", "-d", ref, add.start_hash});
      if (!dropped) return dropped.error();
    }
  }
  return std::nullopt;
}

Result<std::string> add_worktree(std::string_view root, const WorktreeAddition& add, const GitArgs& args,
                                 GitRunner& git) {
  auto added = trim_git_output(run_git(git, root, args));
  if (added) return added;
  if (auto cause = undo_failed_addition(root, add, git))
    return added.err().with_message(with_failed_restore(added.error(), "el repositorio", *cause));
  return added;
}

}  // namespace

Result<std::string> create_worktree(std::string_view root, std::string_view path, std::string_view branch,
                                    const std::optional<std::string>& start_point, bool create_branch, GitRunner& git) {
  auto location = validate_new_worktree_location(root, path, git);
  if (!location) return location.err();
  Status name = validate_branch_name(root, branch, git);
  if (!name) return name.err();
  auto exists = local_branch_exists(root, branch, git);
  if (!exists) return exists.err();
  WorktreeAddition add{location.value(), path_exists(location.value()), std::nullopt, {}};
  if (!create_branch) {
    if (!exists.value()) return Err(ErrKind::NotFound, "La rama local " + in_quotes(branch) + " no existe.");
    return add_worktree(root, add, {"worktree", "add", add.location, std::string(branch)}, git);
  }
  if (exists.value())
    return Err(ErrKind::Validation,
               "La rama local " + in_quotes(branch) + " ya existe. Usa la opción de rama existente.");
  std::string start = trim(start_point.value_or(""));
  if (start.empty()) start = "HEAD";
  if (start.front() == '-' || has_white_space(start))
    return Err(ErrKind::Validation, "El punto de partida del worktree no es válido.");
  auto resolved = run_git(git, root, {"rev-parse", "--verify", start + "^{commit}"});
  if (!resolved) return resolved.err().with_message(in_quotes(start) + " no apunta a un commit válido.");
  add.new_branch = std::string(branch);
  add.start_hash = trim(resolved.value());
  // Never tracking: under branch.autoSetupMerge=always Git would make a local start point the
  // new branch's upstream.
  return add_worktree(root, add, {"worktree", "add", "--no-track", "-b", std::string(branch), add.location, start},
                      git);
}

Result<std::string> create_detached_worktree(std::string_view root, std::string_view path, std::string_view commit_hash,
                                             GitRunner& git) {
  auto location = validate_new_worktree_location(root, path, git);
  if (!location) return location.err();
  Status hash = validate_commit_hash(commit_hash);
  if (!hash) return hash.err();
  auto resolved =
      trim_git_output(run_git(git, root, {"rev-parse", "--verify", std::string(commit_hash) + "^{commit}"}));
  if (!resolved) return resolved.err();
  Status full = validate_commit_hash(resolved.value());
  if (!full) return full.err();
  WorktreeAddition add{location.value(), path_exists(location.value()), std::nullopt, {}};
  return add_worktree(root, add, {"worktree", "add", "--detach", add.location, resolved.value()}, git);
}

Result<std::string> switch_worktree_branch(std::string_view root, std::string_view path, std::string_view branch,
                                           GitRunner& git) {
  auto worktree = find_registered_worktree(root, path, git);
  if (!worktree) return worktree.err();
  const GitWorktree& target = worktree.value();
  if (target.locked) return Err(ErrKind::Validation, "El worktree está bloqueado y no admite cambios de rama.");
  if (target.prunable)
    return Err(ErrKind::Validation, "El worktree está marcado como prunable; actualiza su estado antes de usarlo.");
  Status name = validate_branch_name(root, branch, git);
  if (!name) return name.err();
  auto exists = local_branch_exists(root, branch, git);
  if (!exists) return exists.err();
  if (!exists.value()) return Err(ErrKind::NotFound, "La rama local " + in_quotes(branch) + " no existe.");
  if (target.branch == branch) return std::string("La rama ya está asociada a este worktree.");
  auto holder = find_worktree_for_branch(root, branch, git);
  if (!holder) return holder.err();
  if (holder.value() && !same_worktree_path(*holder.value(), target.path))
    return Err(ErrKind::Validation,
               "La rama " + in_quotes(branch) + " ya está abierta en otro worktree (" + *holder.value() + ").");
  return trim_git_output(run_git(git, target.path, {"switch", std::string(branch)}));
}

}  // namespace tw::git
