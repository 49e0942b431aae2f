#include "git/lock_files.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/text.h"
#include "git/folder_check.h"
#include "git/run_journal.h"
#include "git/run_settings.h"
#include "platform/local_files.h"
#include "platform/lock_holders.h"

namespace tw::git {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLockSuffix = ".lock";
constexpr std::string_view kGitFolderPart = "/.git/";

bool ends_with_lock(std::string_view path) {
  return path.size() > kLockSuffix.size() && path.substr(path.size() - kLockSuffix.size()) == kLockSuffix;
}

std::string resolved(const std::string& path) {
  std::error_code failed;
  fs::path real = fs::weakly_canonical(path, failed);
  return failed ? path : real.string();
}

bool inside(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The folders a Git working on the lock's repository may be in: the work tree above the
// ".git" folder the path goes through, and `folder`.
std::vector<std::string> repository_folders(std::string_view lock_path, std::string_view folder) {
  std::vector<std::string> folders = {std::string(folder)};
  const std::size_t git = lock_path.find(kGitFolderPart);
  if (git != std::string_view::npos) folders.emplace_back(lock_path.substr(0, git == 0 ? 1 : git));
  return folders;
}

std::optional<std::int64_t> modified_at(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::int64_t>(info.st_mtime);
}

// The repository's places, asked of Git.
struct RepositoryPlaces {
  std::string top;                     // the work tree of `folder` (empty for a bare repository)
  std::vector<std::string> git_dirs;   // its own git folder and the shared one, resolved
  std::vector<std::string> worktrees;  // every work tree Git lists, resolved
};

Result<RepositoryPlaces> places_of(std::string_view folder, GitRunner& git) {
  auto dirs = run_git(git, folder, {"rev-parse", "--path-format=absolute", "--git-dir", "--git-common-dir"});
  if (!dirs) return dirs.err();
  RepositoryPlaces places;
  for (std::string_view line : split_lines(dirs.value())) {
    const std::string dir = resolved(std::string(trim_view(line)));
    if (!dir.empty() && std::find(places.git_dirs.begin(), places.git_dirs.end(), dir) == places.git_dirs.end())
      places.git_dirs.push_back(dir);
  }
  if (places.git_dirs.empty()) return Err(ErrKind::RepositoryUnavailable, "Git no indicó la carpeta del repositorio.");
  auto top = run_git(git, folder, {"rev-parse", "--show-toplevel"});
  if (top) places.top = resolved(trim_git_output(top.value()));
  auto listed = run_git(git, folder, {"worktree", "list", "--porcelain", "-z"});
  if (listed) {
    for (std::string_view field : split(listed.value(), '\0'))
      if (field.rfind("worktree ", 0) == 0) places.worktrees.push_back(resolved(std::string(field.substr(9))));
  }
  if (!places.top.empty() &&
      std::find(places.worktrees.begin(), places.worktrees.end(), places.top) == places.worktrees.end())
    places.worktrees.push_back(places.top);
  return places;
}

// The journal's interrupted runs in one of the repository's work trees or git folders.
std::vector<RunRecord> interrupted_runs(const RepositoryPlaces& places) {
  std::vector<RunRecord> found;
  for (RunRecord& record : run_records()) {
    const std::string where = resolved(record.folder);
    bool ours = false;
    for (const std::string& tree : places.worktrees) ours = ours || where == tree || inside(where, tree);
    for (const std::string& dir : places.git_dirs) ours = ours || where == dir || inside(where, dir);
    if (ours && record.interrupted()) found.push_back(std::move(record));
  }
  return found;
}

void add_locks_in(const std::string& folder, bool recursive, std::vector<std::string>& out) {
  std::error_code failed;
  if (recursive) {
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, failed);
         !failed && it != fs::recursive_directory_iterator(); it.increment(failed)) {
      if (it->is_regular_file(failed) && !it->is_symlink(failed) && ends_with_lock(it->path().string()))
        out.push_back(it->path().string());
    }
    return;
  }
  for (const auto& entry : fs::directory_iterator(folder, failed)) {
    std::error_code kind;
    if (entry.is_regular_file(kind) && !entry.is_symlink(kind) && ends_with_lock(entry.path().string()))
      out.push_back(entry.path().string());
  }
}

// The folders of a git folder where Git keeps the state of a rebase, a merge sequence or a
// cherry-pick under way, with lock files of their own (the todo list's, for one).
constexpr std::array<std::string_view, 3> kStateFolders = {"rebase-merge", "rebase-apply", "sequencer"};

// The lock of the stash's log, which dropping a stash rewrites under a lock of its own.
void add_stash_log_lock(const std::string& git_dir, std::vector<std::string>& out) {
  const std::string lock = git_dir + "/logs/refs/stash.lock";
  std::error_code failed;
  if (fs::is_regular_file(lock, failed) && !fs::is_symlink(lock, failed)) out.push_back(lock);
}

// The lock files of one worktree's own git folder: its top level, its state folders and, with
// `references`, the references below it (and the stash's log).
void add_worktree_locks(const std::string& git_dir, bool references, std::vector<std::string>& out) {
  add_locks_in(git_dir, false, out);
  for (std::string_view state : kStateFolders) add_locks_in(git_dir + "/" + std::string(state), false, out);
  if (!references) return;
  add_locks_in(git_dir + "/refs", true, out);
  add_stash_log_lock(git_dir, out);
}

std::vector<std::string> lock_paths(const RepositoryPlaces& places) {
  std::vector<std::string> paths;
  for (const std::string& dir : places.git_dirs) {
    add_worktree_locks(dir, true, paths);
    std::error_code failed;
    for (const auto& worktree : fs::directory_iterator(dir + "/worktrees", failed))
      if (worktree.is_directory(failed)) add_worktree_locks(worktree.path().string(), false, paths);
  }
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

std::vector<std::string> holder_folders(const RepositoryPlaces& places) {
  std::vector<std::string> folders = places.worktrees;
  folders.insert(folders.end(), places.git_dirs.begin(), places.git_dirs.end());
  return folders;
}

LockFile inspect(const std::string& path, const RepositoryPlaces& places, const std::vector<RunRecord>& runs) {
  LockFile lock;
  lock.path = path;
  lock.name = lock_display_name(path, places.top);
  lock.held = lock_is_held(path, holder_folders(places));
  const auto written = modified_at(path);
  if (!lock.held && written) {
    // Only a run under way when the lock was written may have left it. A second of slack: the
    // file system's times and ours are read from different clocks.
    for (const RunRecord& run : runs)
      lock.left_by_us =
          lock.left_by_us || (run.started_at <= *written + 1 && (run.ended_at == 0 || *written <= run.ended_at + 1));
  }
  return lock;
}

// The folder a linked worktree's git folder shares with the others (its "commondir" file names
// it, relative to the git folder); the git folder itself otherwise.
std::string common_dir_of(const std::string& git_dir) {
  auto text = platform::read_whole_file(git_dir + "/commondir", platform::kAnyRegularFile);
  if (!text) return git_dir;
  const std::string named(trim_view(text.value()));
  if (named.empty()) return git_dir;
  const fs::path shared = named.front() == '/' ? fs::path(named) : fs::path(git_dir) / named;
  std::string normal = shared.lexically_normal().string();
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

// The index.lock of the worktree whose top is `folder`, when it is there.
std::optional<std::string> index_lock_of(std::string_view folder) {
  const auto git_dir = git_dir_of(folder);
  if (!git_dir) return std::nullopt;
  const std::string lock = *git_dir + "/index.lock";
  if (!modified_at(lock)) return std::nullopt;
  return lock;
}

}  // namespace

std::optional<std::string> refused_lock_file(std::string_view standard_error) {
  constexpr std::string_view kOpen = "Unable to create '";
  constexpr std::string_view kClose = "': File exists";
  const std::size_t start = standard_error.find(kOpen);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t from = start + kOpen.size();
  const std::size_t end = standard_error.find(kClose, from);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view path = standard_error.substr(from, end - from);
  if (!ends_with_lock(path) || path.find('\n') != std::string_view::npos) return std::nullopt;
  return std::string(path);
}

std::string lock_display_name(std::string_view lock_path, std::string_view top) {
  if (lock_path.rfind(".git/", 0) == 0) return std::string(lock_path);
  const std::size_t git = lock_path.find(kGitFolderPart);
  if (git != std::string_view::npos) return std::string(lock_path.substr(git + 1));
  if (!top.empty() && lock_path.size() > top.size() + 1 && lock_path.substr(0, top.size()) == top &&
      lock_path[top.size()] == '/')
    return std::string(lock_path.substr(top.size() + 1));
  return std::string(lock_path);
}

bool lock_is_held(const std::string& lock_path, const std::vector<std::string>& folders) {
  return platform::file_open_by_a_process(lock_path) || platform::git_process_works_in(folders, git_process_reads_only);
}

bool lock_is_held_near(const std::string& lock_path, std::string_view folder) {
  return lock_is_held(lock_path, repository_folders(lock_path, folder));
}

bool lock_left_behind_near(std::string_view lock_path, std::string_view folder) {
  std::string absolute(lock_path);
  if (!absolute.empty() && absolute.front() != '/') absolute = std::string(folder) + "/" + absolute;
  if (!modified_at(absolute) || lock_is_held_near(absolute, folder)) return false;
  return modified_at(absolute).has_value();
}

std::string lock_refusal_sentence(std::string_view name, bool held) {
  if (held)
    return fmt::format(
        "Git no pudo crear su archivo de bloqueo porque ya existe «{}», y otro proceso de Git está trabajando en este "
        "repositorio. Espera a que termine y vuelve a intentarlo.",
        name);
  return fmt::format(
      "Git no pudo crear su archivo de bloqueo porque ya existe «{}», y ningún proceso de Git lo tiene: lo dejó un Git "
      "que se interrumpió. Si ningún otro programa está usando el repositorio, elimina ese archivo y vuelve a "
      "intentarlo.",
      name);
}

Err lock_refusal(const Err& failure, std::string_view folder) {
  std::optional<std::string> path = refused_lock_file(failure.git_stderr);
  if (!path) path = refused_lock_file(failure.message);
  if (!path && failure.kind == ErrKind::Git) {
    const std::string words = failure.git_stderr;
    if (trim_view(words).empty() || words.find("index") != std::string::npos) path = index_lock_of(folder);
  }
  if (!path) return failure;
  // A lock that is gone by now was another Git's, which has ended since: it was held, and there
  // is nothing to remove.
  const bool held = !lock_left_behind_near(*path, folder);
  return failure.with_kind(ErrKind::Locked).with_message(lock_refusal_sentence(lock_display_name(*path, folder), held));
}

Result<std::vector<LockFile>> find_lock_files(std::string_view folder, GitRunner& git) {
  auto places = places_of(folder, git);
  if (!places) return places.err();
  const std::vector<RunRecord> runs = interrupted_runs(places.value());
  std::vector<LockFile> locks;
  for (const std::string& path : lock_paths(places.value())) locks.push_back(inspect(path, places.value(), runs));
  // Records of interrupted runs that left no lock have nothing more to tell.
  if (locks.empty())
    for (const RunRecord& run : runs) ::unlink(run.file.c_str());
  return locks;
}

Status refuse_left_locks(std::string_view folder, LockSet set) {
  const auto git_dir = git_dir_of(folder);
  if (!git_dir) return ok_status();
  const std::string common = common_dir_of(*git_dir);
  const bool linked = common != *git_dir;
  std::vector<std::string> paths;
  const auto add_file = [&](const std::string& path) {
    if (modified_at(path)) paths.push_back(path);
  };
  switch (set) {
    case LockSet::Index:
      add_file(*git_dir + "/index.lock");
      break;
    case LockSet::Stash:
      for (const char* name : {"/refs/stash.lock", "/packed-refs.lock"}) add_file(common + name);
      add_stash_log_lock(common, paths);
      break;
    case LockSet::References:
      add_file(*git_dir + "/HEAD.lock");
      add_locks_in(*git_dir + "/refs", true, paths);
      break;
    case LockSet::All:
      add_worktree_locks(*git_dir, true, paths);
      break;
  }
  // What all worktrees share lives in the main worktree's git folder, which the lines above
  // have already looked through for the main worktree itself.
  if (linked && (set == LockSet::References || set == LockSet::All)) {
    for (const char* name : {"/packed-refs.lock", "/config.lock"}) add_file(common + name);
    add_locks_in(common + "/refs", true, paths);
    if (set == LockSet::All) add_stash_log_lock(common, paths);
  } else if (!linked && set == LockSet::References) {
    for (const char* name : {"/packed-refs.lock", "/config.lock"}) add_file(common + name);
  }
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  for (const std::string& path : paths) {
    if (lock_is_held_near(path, folder)) continue;
    return Err(ErrKind::Locked, lock_refusal_sentence(lock_display_name(path, folder), false));
  }
  return ok_status();
}

Status remove_stale_lock(std::string_view folder, std::string_view name, GitRunner& git) {
  auto places = places_of(folder, git);
  if (!places) return places.err();
  const std::vector<RunRecord> runs = interrupted_runs(places.value());
  std::optional<LockFile> chosen;
  for (const std::string& path : lock_paths(places.value()))
    if (lock_display_name(path, places.value().top) == name) chosen = inspect(path, places.value(), runs);
  if (!chosen) return Err(ErrKind::NotFound, fmt::format("El archivo de bloqueo «{}» ya no existe.", name));
  if (chosen->held) return Err(ErrKind::Locked, lock_refusal_sentence(chosen->name, true));
  if (!chosen->left_by_us)
    return Err(ErrKind::Validation,
               fmt::format("Tarnwick no eliminará «{}»: no lo dejó un Git que Tarnwick iniciara.", chosen->name));
  if (::unlink(chosen->path.c_str()) != 0 && errno != ENOENT)
    return Err(ErrKind::Io, fmt::format("No se pudo eliminar «{}»: {}", chosen->name, std::strerror(errno)));
  if (lock_paths(places.value()).empty())
    for (const RunRecord& run : runs) ::unlink(run.file.c_str());
  return ok_status();
}

}  // namespace tw::git
