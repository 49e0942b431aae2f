#include "git/rebase_operations/rebase_abort.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/text.h"
#include "git/rebase_operations/rebase_state_files.h"
#include "git/rebase_operations/unapplied_step.h"
#include "git/working_tree/index_copy.h"
#include "platform/local_files.h"

namespace tw::git::rebases {
namespace {

// The paths of the starting commit `start` that the index does not hold (Git's own order).
std::vector<std::string> missing_from_index(std::string_view folder, const std::string& start, GitRunner& git) {
  std::vector<std::string> paths;
  auto listed = run_git(git, folder,
                        {"diff", "--cached", "--name-only", "-z", "--no-renames", "--diff-filter=D", "--no-ext-diff",
                         "--no-textconv", start, "--"});
  if (!listed) return paths;
  for (std::string_view path : split(listed.value(), '\0'))
    if (!path.empty()) paths.emplace_back(path);
  return paths;
}

// A file a step writes: where, with which mode ("100644", "100755") and which content.
struct StepFile {
  std::string path;
  std::string mode;
  std::string blob;
};

// The regular files the step's commit adds or changes, against its first parent.
std::vector<StepFile> files_of_step(std::string_view folder, const std::string& commit, GitRunner& git) {
  std::vector<StepFile> files;
  auto listed = run_git(git, folder,
                        {"diff-tree", "-r", "-z", "--raw", "--no-abbrev", "--no-renames", "--no-commit-id", "--root",
                         "--no-ext-diff", "--no-textconv", "--diff-filter=d", commit, "--"});
  if (!listed) return files;
  // Each change is ":mode mode blob blob status", then its path, NUL-separated.
  const std::vector<std::string_view> fields = split(listed.value(), '\0');
  for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
    if (fields[i].empty() || fields[i].front() != ':') continue;
    const std::vector<std::string_view> words = split_whitespace(fields[i].substr(1));
    const std::string_view path = fields[++i];
    if (words.size() < 4 || path.empty()) continue;
    if (words[1] != "100644" && words[1] != "100755") continue;
    files.push_back(StepFile{std::string(path), std::string(words[1]), std::string(words[3])});
  }
  return files;
}

// Whether every folder from `folder` down to the one holding `path` is a folder, not a link.
bool no_link_on_the_way(std::string_view folder, const std::string& path) {
  std::string at(folder);
  const std::vector<std::string_view> parts = split(path, '/');
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i].empty() || parts[i] == "." || parts[i] == "..") return false;
    at += "/" + std::string(parts[i]);
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  }
  return true;
}

// Whether the work tree's file at `file.path` is exactly what the step writes there: a regular
// file (not through a link) with the step's executable bit and, byte for byte, the step's
// content as Git puts it into the work tree (its end-of-line and smudge filters applied).
bool written_by_step(std::string_view folder, const StepFile& file, GitRunner& git) {
  const std::string at = std::string(folder) + "/" + file.path;
  struct stat info {};
  if (::lstat(at.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (!no_link_on_the_way(folder, file.path)) return false;
  if (((info.st_mode & S_IXUSR) != 0) != (file.mode == "100755")) return false;
  const platform::ChildOutcome written = git.run(
      GitCall{std::string(folder), {"cat-file", "--filters", "--path=" + file.path, "--end-of-options", file.blob}});
  if (written.failure != platform::ChildFailure::None || written.exit_code != 0) return false;
  if (static_cast<std::uintmax_t>(info.st_size) != written.out.size()) return false;
  auto bytes = platform::read_whole_file(at);
  return bytes && bytes.value() == written.out;
}

std::string system_error(int code) { return std::error_code(code, std::system_category()).message(); }

// Moves `from` to `to` unless something is at `to` already.
bool move_file(const std::string& from, const std::string& to) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// A new folder inside the repository's Git folder for the files of this abort, named by the
// time; none when it cannot be made.
std::optional<std::string> new_set_aside_folder(std::string_view folder, GitRunner& git) {
  auto common = trim_git_output(run_git(git, folder, {"rev-parse", "--path-format=absolute", "--git-common-dir"}));
  if (!common || common.value().empty() || common.value().front() != '/') return std::nullopt;
  const std::string parent = common.value() + "/" + kSetAsideFolder;
  if (::mkdir(parent.c_str(), 0755) != 0 && errno != EEXIST) return std::nullopt;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  for (int n = 1; n < 100; ++n) {
    std::string made = parent + "/rebase-" + stamp + (n == 1 ? "" : "-" + std::to_string(n));
    if (::mkdir(made.c_str(), 0755) == 0) return made;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// Files moved out of a work tree into a folder of their own, at the same relative paths.
class SetAside {
 public:
  SetAside(std::string work_tree, std::string folder) : work_tree_(std::move(work_tree)), folder_(std::move(folder)) {}

  // Moves the file at `path`; false (nothing moved) when it cannot be.
  bool move(const std::string& path) {
    const std::string to = folder_ + "/" + path;
    std::error_code failed;
    std::filesystem::create_directories(std::filesystem::path(to).parent_path(), failed);
    if (failed || !move_file(work_tree_ + "/" + path, to)) return false;
    moved_.push_back(path);
    return true;
  }

  // Puts every moved file back where it was, never over a file that is there now; the paths
  // that stay in the folder. An emptied folder goes.
  std::vector<std::string> put_back() {
    std::vector<std::string> kept;
    for (const std::string& path : moved_)
      if (!move_file(folder_ + "/" + path, work_tree_ + "/" + path)) kept.push_back(path);
    moved_ = kept;
    if (moved_.empty()) remove_empty_folders();
    return kept;
  }

  void remove_empty_folders() {
    // Deepest first: only folders left empty go.
    std::vector<std::string> folders;
    std::error_code failed;
    for (auto it = std::filesystem::recursive_directory_iterator(folder_, failed);
         !failed && it != std::filesystem::recursive_directory_iterator(); it.increment(failed))
      if (it->is_directory(failed)) folders.push_back(it->path().string());
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) { return a > b; });
    for (const std::string& empty : folders) (void)::rmdir(empty.c_str());
    (void)::rmdir(folder_.c_str());
    // The folder of all such folders goes too when nothing else was ever set aside there.
    (void)::rmdir(std::filesystem::path(folder_).parent_path().c_str());
  }

  const std::vector<std::string>& moved() const { return moved_; }
  const std::string& folder() const { return folder_; }

 private:
  std::string work_tree_;
  std::string folder_;
  std::vector<std::string> moved_;
};

std::string listed(const std::vector<std::string>& paths) {
  std::string out;
  for (const std::string& path : paths) out += (out.empty() ? "" : ", ") + path;
  return out;
}

// The abort again, with the files a half applied step left in its way moved aside. None when
// no such file was there (Git's refusal stands as it is).
std::optional<Result<AbortedRebase>> abort_past_step_files(std::string_view folder, GitRunner& git) {
  const auto step = half_applied_step(folder, git);
  if (!step) return std::nullopt;
  auto state = rebase_merge_folder(folder, git);
  if (!state) return std::nullopt;
  const auto start = read_state_line(*state, "orig-head");
  if (!start) return std::nullopt;
  const std::vector<std::string> in_the_way = missing_from_index(folder, *start, git);
  std::vector<std::string> to_move;
  for (const StepFile& file : files_of_step(folder, step->commit, git))
    if (std::find(in_the_way.begin(), in_the_way.end(), file.path) != in_the_way.end() &&
        written_by_step(folder, file, git))
      to_move.push_back(file.path);
  if (to_move.empty()) return std::nullopt;
  auto aside_folder = new_set_aside_folder(folder, git);
  if (!aside_folder) return std::nullopt;

  SetAside aside(std::string(folder), *aside_folder);
  for (const std::string& path : to_move) {
    if (aside.move(path)) continue;
    const int code = errno;
    if (auto kept = aside.put_back(); !kept.empty())
      return Result<AbortedRebase>(Err(
          ErrKind::Io, fmt::format("No se pudo apartar «{}» para abortar el rebase ({}), y estos archivos siguen en "
                                   "«{}»: {}.",
                                   path, system_error(code), aside.folder(), listed(kept))));
    return std::nullopt;
  }
  auto aborted = trim_git_output(run_git(git, folder, {"rebase", "--abort"}));
  if (!aborted) {
    // Git still refuses (a file of the user's in the way too): everything goes back.
    if (auto kept = aside.put_back(); !kept.empty())
      return Result<AbortedRebase>(aborted.err().with_message(
          fmt::format("{}\nNo se pudieron devolver a su sitio los archivos apartados {}; siguen en «{}».",
                      aborted.error(), listed(kept), aside.folder())));
    return Result<AbortedRebase>(aborted.err());
  }
  return Result<AbortedRebase>(AbortedRebase{
      std::move(aborted).value(),
      fmt::format("Git había dejado a medio aplicar el paso «{}», y los archivos que ya había escrito impedían "
                  "abortar: se movieron, sin borrarlos, a «{}» ({}).",
                  step->label, aside.folder(), listed(aside.moved())),
      SetAsideFiles{aside.folder(), aside.moved()}});
}

// What tells whether Git wrote the index file at `path`: its identity, size and time (Git
// replaces the file whole); none when it cannot be read.
std::optional<std::string> index_signature(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return fmt::format("{} {} {} {}.{}", info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec,
                     info.st_mtim.tv_nsec);
}

Result<AbortedRebase> run_abort(std::string_view folder, GitRunner& git) {
  auto aborted = trim_git_output(run_git(git, folder, {"rebase", "--abort"}));
  if (aborted) return AbortedRebase{std::move(aborted).value(), std::string(), std::nullopt};
  if (aborted.err().kind == ErrKind::WouldOverwrite)
    if (auto past = abort_past_step_files(folder, git)) return std::move(*past);
  return aborted.err();
}

}  // namespace

Result<AbortedRebase> abort_git_rebase(std::string_view folder, GitRunner& git) {
  // The mark goes first: from Git's reset on, the rebase must never be continued.
  auto index = repository_index_path(folder, git);
  const auto index_before = index ? index_signature(index.value()) : std::nullopt;
  if (!mark_abort_begun(folder, git))
    return Err(ErrKind::Io, "No se pudo anotar en el estado del rebase que se va a abortar.");
  auto aborted = run_abort(folder, git);
  // A refusal that wrote nothing leaves the rebase as it was, free to be continued; one after
  // Git reset the index keeps the mark.
  if (!aborted && index_before && index_signature(index.value()) == index_before) clear_abort_mark(folder, git);
  return aborted;
}

}  // namespace tw::git::rebases
