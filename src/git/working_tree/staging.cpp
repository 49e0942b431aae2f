#include "git/working_tree/staging.h"

#include <sys/stat.h>

#include "git/runner.h"
#include "git/validators.h"

namespace tw::git {
namespace {

struct Prepared {
  std::string root;
  std::vector<std::string> paths;
};

Result<Prepared> prepare(const FileTarget& target) {
  auto root = resolve_repository_root(target.repo_path);
  if (!root) return Err(root.error());
  auto paths = collect_pathspecs(target.file_path, target.old_path);
  if (!paths) return Err(paths.error());
  if (auto clean = refuse_nul(paths.value()); !clean) return Err(clean.error());
  return Prepared{std::move(root).value(), std::move(paths).value()};
}

bool in_work_tree(const std::string& root, const std::string& path) {
  struct stat info {};
  return ::lstat((root + "/" + path).c_str(), &info) == 0;
}

bool in_index(const std::string& root, const std::string& path) {
  auto listed = run_git(root, {"ls-files", "-z", "--", path});
  return listed && !listed.value().empty();
}

// A file renamed in the index and then edited reports its former path, which no longer
// exists anywhere Git looks; naming it would make Git refuse the whole command.
void drop_vanished_old_path(Prepared& prepared) {
  if (prepared.paths.size() < 2) return;
  const std::string& old = prepared.paths.front();
  if (!in_work_tree(prepared.root, old) && !in_index(prepared.root, old)) prepared.paths.erase(prepared.paths.begin());
}

Status run_with_paths(const Prepared& prepared, GitArgs args) {
  args.push_back("--");
  args.insert(args.end(), prepared.paths.begin(), prepared.paths.end());
  auto run = run_git(prepared.root, args);
  if (!run) return Err(run.error());
  return ok_status();
}

}  // namespace

Status refuse_nul(const std::vector<std::string>& paths) {
  for (const std::string& path : paths)
    if (path.find('\0') != std::string::npos) return Err("El archivo seleccionado no tiene una ruta válida.");
  return ok_status();
}

bool has_head_commit(std::string_view root) { return git_succeeds(root, {"rev-parse", "--verify", "-q", "HEAD"}); }

Status stage_file(const FileTarget& target) {
  auto prepared = prepare(target);
  if (!prepared) return Err(prepared.error());
  drop_vanished_old_path(prepared.value());
  return run_with_paths(prepared.value(), {"add", "-A"});
}

Status unstage_file(const FileTarget& target) {
  auto prepared = prepare(target);
  if (!prepared) return Err(prepared.error());
  // Without a first commit there is nothing to restore from: leave the index instead.
  if (!has_head_commit(prepared.value().root))
    return run_with_paths(prepared.value(), {"rm", "--cached", "-r", "-q", "-f", "--ignore-unmatch"});
  return run_with_paths(prepared.value(), {"restore", "--staged"});
}

Status unstage_all_files(const std::string& repo_path) {
  auto root = resolve_repository_root(repo_path);
  if (!root) return Err(root.error());
  Prepared all{std::move(root).value(), {"."}};
  if (!has_head_commit(all.root)) return run_with_paths(all, {"rm", "--cached", "-r", "-q", "-f", "--ignore-unmatch"});
  return run_with_paths(all, {"restore", "--staged"});
}

Status discard_file(const FileTarget& target, const std::string& kind) {
  auto prepared = prepare(target);
  if (!prepared) return Err(prepared.error());
  if (kind == "untracked") return run_with_paths(prepared.value(), {"clean", "-f"});
  drop_vanished_old_path(prepared.value());
  return run_with_paths(prepared.value(), {"restore", "--worktree"});
}

}  // namespace tw::git
