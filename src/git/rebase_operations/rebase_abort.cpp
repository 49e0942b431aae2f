#include "git/rebase_operations/rebase_abort.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "core/text.h"
#include "git/operations/set_aside.h"
#include "git/operations/stop_work.h"
#include "git/operations/written_files.h"
#include "git/rebase_operations/rebase_state_files.h"
#include "git/rebase_operations/unapplied_step.h"
#include "git/working_tree/index_copy.h"

namespace tw::git::rebases {
namespace {

using operations::holds_entry;
using operations::listed;
using operations::new_set_aside_folder;
using operations::SetAside;
using operations::system_error;
using operations::TreeEntry;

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

// A file a step writes: where, and its entry in the step's commit.
struct StepFile {
  std::string path;
  TreeEntry entry;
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
    files.push_back(StepFile{std::string(path), TreeEntry{std::string(words[1]), std::string(words[3])}});
  }
  return files;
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
        holds_entry(folder, file.path, file.entry, git))
      to_move.push_back(file.path);
  if (to_move.empty()) return std::nullopt;
  auto aside_folder = new_set_aside_folder(folder, "rebase", git);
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
  std::string notice = fmt::format(
      "Git había dejado a medio aplicar el paso «{}», y los archivos que ya había escrito impedían abortar: se "
      "movieron, sin borrarlos, a «{}» ({}).",
      step->label, aside.folder(), listed(aside.moved()));
  SetAsideFiles files{aside.folder(), aside.moved(), notice};
  return Result<AbortedRebase>(AbortedRebase{std::move(aborted).value(), std::move(notice), std::move(files)});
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
  // A mark an earlier abort left stays when nothing could be copied.
  const bool marked_before = abort_begun(folder, git);
  if (!mark_abort_begun(folder, git))
    return Err(ErrKind::Io, "No se pudo anotar en el estado del rebase que se va a abortar.");
  // What the user did during the stop is copied aside before Git's reset to the start takes it.
  auto state = rebase_state_folder(folder, git);
  const auto start = state ? read_state_line(*state, "orig-head") : std::nullopt;
  operations::StoppedWork stopped{operations::WayOutReset::Hard, "HEAD", {}, "rebase", "abortar el rebase"};
  if (start && commit_named(folder, *start, git)) stopped.target = *commit_named(folder, *start, git);
  auto kept = operations::keep_stopped_work(folder, stopped, git);
  if (!kept) {
    if (!marked_before) clear_abort_mark(folder, git);
    return kept.err();
  }
  auto aborted = run_abort(folder, git);
  // A refusal that wrote nothing leaves the rebase as it was, free to be continued; one after
  // Git reset the index keeps the mark. What was copied aside goes again where Git left its
  // original as it was.
  if (!aborted) {
    if (index_before && index_signature(index.value()) == index_before) clear_abort_mark(folder, git);
    return operations::refused_after_keeping(aborted.err(), kept.value(), git);
  }
  AbortedRebase done = std::move(aborted).value();
  if (auto files = kept.value().files()) {
    // Both the user's work and a half applied step's files may have gone aside: one notice.
    done.notice = operations::joined_notice(kept.value().notice(), done.notice);
    files->notice = done.notice;
    done.set_aside = std::move(files);
  }
  return done;
}

}  // namespace tw::git::rebases
