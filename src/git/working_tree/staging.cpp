/*
 * Turns each staging, unstaging or discarding request into a Git command. The single-file entry
 * points take an index write turn, let check_file_target resolve the request, then work from the
 * checked root and paths instead of the raw ones. Unstaging picks its command by whether HEAD
 * resolves; discarding picks by the kind of change and by whether the path is a submodule. Git's
 * own failure is handed back to the caller as the error.
 */
#include "git/working_tree/staging.h"

#include <sys/stat.h>

#include "git/index_writes.h"
#include "git/runner.h"
#include "git/validators.h"
#include "git/working_tree/file_target.h"
#include "git/working_tree/submodule_discard.h"

namespace tw::git {
namespace {

// The "--" ends Git's options, so a file named "-f" is read as a path and not as a flag.
Status run_with_paths(const std::string& root, const std::vector<std::string>& paths, GitArgs args, GitRunner& git) {
  args.push_back("--");
  args.insert(args.end(), paths.begin(), paths.end());
  auto run = run_git(git, root, args);
  if (!run) return run.err();
  return ok_status();
}

Status unstage_paths(const std::string& root, const std::vector<std::string>& paths, GitRunner& git) {
  // Without a first commit there is nothing to restore from: leave the index instead.
  if (!has_head_commit(root, git))
    return run_with_paths(root, paths, {"rm", "--cached", "-r", "-q", "-f", "--ignore-unmatch"}, git);
  // Without "--worktree" this resets the index entries to HEAD and leaves the files on disk alone,
  // just as "--cached" does in the branch above.
  return run_with_paths(root, paths, {"restore", "--staged"}, git);
}

bool is_known_kind(const std::string& kind) {
  for (const char* known : {"untracked", "conflict", "added", "deleted", "renamed", "modified"})
    if (kind == known) return true;
  return false;
}

// `git clean` never removes a repository nested inside the work tree and silently skips a
// path it does not see as untracked: both are said instead of answering success.
Status delete_untracked(const CheckedTarget& target, GitRunner& git) {
  if (target.nested_repository)
    return Err(ErrKind::Validation,
               "«" + target.file_path +
                   "» es un repositorio Git independiente dentro de esta carpeta; Tarnwick no lo elimina. "
                   "Bórralo desde el explorador de archivos si ya no lo necesitas.");
  if (auto cleaned = run_with_paths(target.root, {target.file_path}, {"clean", "-f"}, git); !cleaned) return cleaned;
  // lstat looks at the entry itself, so a symbolic link still in place counts as not deleted even
  // when its target is gone.
  struct stat info {};
  if (::lstat((target.root + "/" + target.file_path).c_str(), &info) == 0)
    return Err(ErrKind::Git, "No se eliminó «" + target.file_path + "»: Git no lo considera un archivo no rastreado.");
  return ok_status();
}

}  // namespace

Status refuse_nul(const std::vector<std::string>& paths) {
  for (const std::string& path : paths)
    if (path.find('\0') != std::string::npos)
      return Err(ErrKind::Validation, "El archivo seleccionado no tiene una ruta válida.");
  return ok_status();
}

// In a fresh repository HEAD names a branch that has no commit yet, so "--verify" fails and the
// answer is false.
bool has_head_commit(std::string_view root, GitRunner& git) {
  return git_succeeds(git, root, {"rev-parse", "--verify", "-q", "HEAD"});
}

Status stage_file(const std::string& root, const FileTarget& target, GitRunner& git) {
  IndexWriteTurn turn(root);
  auto checked = check_file_target(root, target, git);
  if (!checked) return checked.err();
  // This comes before pathspecs() builds the list, because `git add` fails as a whole when one
  // pathspec matches nothing. "-A" then records a deleted file as a removal.
  drop_vanished_old_path(checked.value(), git);
  return run_with_paths(checked.value().root, checked.value().pathspecs(), {"add", "-A"}, git);
}

Status unstage_file(const std::string& root, const FileTarget& target, GitRunner& git) {
  IndexWriteTurn turn(root);
  auto checked = check_file_target(root, target, git);
  if (!checked) return checked.err();
  return unstage_paths(checked.value().root, checked.value().pathspecs(), git);
}

Status unstage_all_files(const std::string& root, GitRunner& git) {
  IndexWriteTurn turn(root);
  // "." covers the whole tree from the root, and with no caller-supplied path there is no target
  // to check.
  return unstage_paths(root, {"."}, git);
}

Status discard_file(const std::string& root, const FileTarget& target, const std::string& kind, GitRunner& git) {
  IndexWriteTurn turn(root);
  auto checked = check_file_target(root, target, git);
  if (!checked) return checked.err();
  if (!is_known_kind(kind)) return Err(ErrKind::Validation, "El tipo de cambio del archivo no es válido.");
  // Untracked files leave here, before the submodule test: the index holds no version of them to
  // restore.
  if (kind == "untracked") return delete_untracked(checked.value(), git);
  // The index lookup runs only for a nested repository, so ordinary files cost no extra Git call.
  if (checked.value().nested_repository && is_submodule_entry(checked.value().root, checked.value().file_path, git))
    return discard_submodule(checked.value(), git);
  drop_vanished_old_path(checked.value(), git);
  // With no "--source", `git restore` copies from the index, so changes already staged for the
  // file survive the discard.
  return run_with_paths(checked.value().root, checked.value().pathspecs(), {"restore", "--worktree"}, git);
}

}  // namespace tw::git
