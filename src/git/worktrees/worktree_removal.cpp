#include "git/worktrees/worktree_removal.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "core/text.h"
#include "git/repository_state.h"
#include "git/validators.h"
#include "git/working_tree/answers.h"
#include "git/worktrees/unfinished_worktree.h"
#include "git/worktrees/worktree_list.h"
#include "git/worktrees/worktree_paths.h"
#include "platform/local_files.h"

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

bool is_object_name(std::string_view text) {
  if (text.size() != 40 && text.size() != 64) return false;
  bool zero = true;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    zero = zero && c == '0';
  }
  return !zero;
}

// Reflog messages of entries whose new commit was made there by the user (not by a rebase,
// whose intermediate commits are replaced as it goes).
bool records_new_work(std::string_view message) {
  for (std::string_view made : {"commit", "cherry-pick", "revert", "merge", "pull"})
    if (starts_with(message, made)) return true;
  return false;
}

// The commits made at the worktree's HEAD, newest first, as its reflog recorded them: the
// reflog lives in the worktree's own git directory, which the removal deletes. A commit an
// amend replaced is not one of them. None when no reflog is kept.
Result<std::vector<std::string>> head_reflog_commits(std::string_view folder, GitRunner& git) {
  auto path = trim_git_output(run_git(git, folder, {"rev-parse", "--path-format=absolute", "--git-path", "logs/HEAD"}));
  if (!path) return path.err();
  std::vector<std::string> commits;
  auto text = platform::read_whole_file(path.value(), platform::kAnyRegularFile);
  if (!text) return commits;
  std::vector<std::string> replaced;
  // Each entry is "<old> <new> <who> <when>\t<message>".
  for (std::string_view line : split_lines(text.value())) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    const std::string_view message = line.substr(tab + 1);
    const std::size_t first = line.find(' ');
    if (first == std::string_view::npos || !records_new_work(message)) continue;
    const std::string_view old = line.substr(0, first);
    std::string_view rest = line.substr(first + 1);
    const std::string_view made = rest.substr(0, rest.find(' '));
    if (!is_object_name(made)) continue;
    commits.emplace_back(made);
    if (starts_with(message, "commit (amend)") && is_object_name(old)) replaced.emplace_back(old);
  }
  std::erase_if(commits, [&replaced](const std::string& commit) {
    return std::find(replaced.begin(), replaced.end(), commit) != replaced.end();
  });
  std::reverse(commits.begin(), commits.end());
  return commits;
}

// The commits the branches' reflogs name: they stay in the common git directory when a
// worktree goes, so what they reach is not lost by its removal.
Result<std::vector<std::string>> branch_reflog_commits(std::string_view folder, GitRunner& git) {
  auto common = trim_git_output(run_git(git, folder, {"rev-parse", "--path-format=absolute", "--git-common-dir"}));
  if (!common) return common.err();
  std::vector<std::string> commits;
  std::error_code error;
  const std::filesystem::path logs = std::filesystem::path(common.value()) / "logs" / "refs" / "heads";
  for (std::filesystem::recursive_directory_iterator it(logs, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    auto text = platform::read_whole_file(it->path().string(), platform::kAnyRegularFile);
    if (!text) continue;
    for (std::string_view line : split_lines(text.value())) {
      // "<old> <new> ...": both commits were on the branch.
      const std::vector<std::string_view> fields = split(line.substr(0, line.find('\t')), ' ');
      for (std::size_t i = 0; i < fields.size() && i < 2; ++i)
        if (is_object_name(fields[i])) commits.emplace_back(fields[i]);
    }
  }
  std::sort(commits.begin(), commits.end());
  commits.erase(std::unique(commits.begin(), commits.end()), commits.end());
  return commits;
}

// The commits only this worktree's HEAD and its reflog hold.
Result<LostCommits> commits_only_in(std::string_view root, const GitWorktree& target, GitRunner& git) {
  return commits_only_in_worktree(root, target.path, target.head, git);
}

}  // namespace

Json to_json(const WorktreeRemovalCheck& check) {
  const bool lost = check.lost.count > 0;
  Json out = Json::object();
  out["head"] = check.head;
  out["keepAt"] = lost ? Json(check.lost.keep_at) : Json(nullptr);
  out["lostCommits"] = check.lost.count;
  out["lostCommitsMessage"] = lost ? Json(lost_commits_message(check.lost, check.head)) : Json(nullptr);
  out["ignoredFiles"] = check.ignored_files;
  return out;
}

std::string lost_commits_message(const LostCommits& lost, std::string_view head) {
  const std::uint64_t count = lost.count;
  const std::string commits = count == 1 ? "1 commit que no está" : std::to_string(count) + " commits que no están";
  const std::string gone = count == 1 ? "se perdería" : "se perderían";
  const std::string where = lost.keep_at == head ? "en su HEAD" : count == 1 ? "en él" : "en el más reciente";
  return "El worktree tiene " + commits + " en ninguna rama ni etiqueta y " + gone + " al eliminarlo. Crea una rama " +
         where + " (" + lost.keep_at.substr(0, 7) + ") antes de eliminarlo.";
}

Result<LostCommits> commits_only_in_worktree(std::string_view root, std::string_view folder, std::string_view head,
                                             GitRunner& git) {
  std::vector<std::string> tips;
  if (!head.empty()) {
    if (Status hash = validate_commit_hash(head); !hash) return hash.err();
    tips.emplace_back(head);
  }
  auto reflog = head_reflog_commits(folder, git);
  if (!reflog) return reflog.err();
  tips.insert(tips.end(), reflog.value().begin(), reflog.value().end());
  if (tips.empty()) return LostCommits{};
  std::string input;
  for (const std::string& tip : tips) input += tip + "\n";
  if (!reflog.value().empty()) {
    auto kept = branch_reflog_commits(folder, git);
    if (!kept) return kept.err();
    for (const std::string& commit : kept.value()) input += "^" + commit + "\n";
  }
  // A reflog may name commits Git has since pruned: those are passed over. In topological
  // order the first commit listed is one no other lost commit descends from.
  auto out = run_git(git, GitCall{std::string(root),
                                  {"rev-list", "--topo-order", "--ignore-missing", "--stdin", "--not", "--branches",
                                   "--tags", "--remotes"},
                                  {},
                                  input});
  if (!out) return out.err();
  LostCommits lost;
  bool at_head = false;
  for (std::string_view line : split_lines(out.value())) {
    std::string_view commit = trim_view(line);
    if (commit.empty()) continue;
    if (lost.count++ == 0) lost.keep_at = std::string(commit);
    at_head = at_head || commit == head;
  }
  if (at_head) lost.keep_at = std::string(head);
  return lost;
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
  check.lost = std::move(lost).value();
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
  // Git removes a worktree with its HEAD and that HEAD's reflog: commits made there and kept
  // by no ref would be reachable from nothing.
  auto lost = commits_only_in(root, worktree, git);
  if (!lost) return lost.err();
  if (lost.value().count > 0) return Err(ErrKind::Validation, lost_commits_message(lost.value(), worktree.head));
  return trim_git_output(run_git(git, root, {"worktree", "remove", worktree.path}));
}

}  // namespace tw::git
