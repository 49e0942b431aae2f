/*
 * Finds the folder Git keeps a rebase in and reads or marks the files there. The work tree's path
 * is turned into a state folder first, and each reader, mark and check then works on names inside
 * that folder. The folder is looked up anew on each call, since Git may have removed it in
 * between. Abort marks go into either backend's folder, skip marks only into "rebase-merge".
 */
#include "git/rebase_operations/rebase_state_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/text.h"
#include "git/repository_state.h"
#include "platform/local_files.h"

namespace tw::git::rebases {

namespace {

// The absolute path of the folder `name` of the work tree's Git folder, when it is a folder.
std::optional<std::string> state_folder_named(std::string_view folder, const char* name, GitRunner& git) {
  auto path = git_file_path(folder, name, git);
  struct stat info {};
  // Git can name the path whether or not anything is there, so only an existing folder counts as a
  // rebase.
  if (!path || ::stat(path->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return path;
}

}  // namespace

bool written_after(const std::string& later, const std::string& earlier) {
  struct stat a {
  }, b{};
  if (::stat(later.c_str(), &a) != 0 || ::stat(earlier.c_str(), &b) != 0) return false;
  // Nanoseconds decide only within the same second: 10 s 5 ns is after 9 s 900 ns because the
  // seconds already differ. Equal times give false, so neither file counts as the later one.
  if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
  return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

std::optional<std::string> rebase_merge_folder(std::string_view folder, GitRunner& git) {
  return state_folder_named(folder, "rebase-merge", git);
}

std::optional<std::string> rebase_state_folder(std::string_view folder, GitRunner& git) {
  if (auto merge = rebase_merge_folder(folder, git)) return merge;
  return state_folder_named(folder, "rebase-apply", git);
}

std::optional<std::string> read_state_file(const std::string& state_folder, std::string_view name) {
  auto text = platform::read_whole_file(state_folder + "/" + std::string(name), platform::kAnyRegularFile);
  if (!text) return std::nullopt;
  return std::move(text).value();
}

std::optional<std::string> read_state_line(const std::string& state_folder, std::string_view name) {
  auto text = read_state_file(state_folder, name);
  if (!text) return std::nullopt;
  std::string line = trim(*text);
  // A file holding only blanks reads the same as a missing one, so callers need just one test.
  if (line.empty()) return std::nullopt;
  return line;
}

bool abort_begun(std::string_view folder, GitRunner& git) {
  auto state = rebase_state_folder(folder, git);
  struct stat info {};
  // lstat looks at the entry itself, so the mark stands by its presence alone; its content is not
  // read.
  return state && ::lstat((*state + "/" + kAbortBegunMark).c_str(), &info) == 0;
}

bool mark_abort_begun(std::string_view folder, GitRunner& git) {
  auto state = rebase_state_folder(folder, git);
  // True means "go ahead", not "a mark was written": no rebase folder, nothing to mark.
  if (!state) return true;
  return static_cast<bool>(platform::replace_file_atomically(*state + "/" + kAbortBegunMark, ""));
}

void clear_abort_mark(std::string_view folder, GitRunner& git) {
  if (auto state = rebase_state_folder(folder, git)) (void)::unlink((*state + "/" + kAbortBegunMark).c_str());
}

std::optional<std::string> stopped_commit(std::string_view folder, const std::string& state, GitRunner& git) {
  // REBASE_HEAD is asked only when "stopped-sha" is missing or blank. A "stopped-sha" that names
  // no commit gives none rather than falling back to another step.
  if (auto named = read_state_line(state, "stopped-sha")) return commit_named(folder, *named, git);
  return commit_named(folder, "REBASE_HEAD", git);
}

void mark_skip_begun(std::string_view folder, GitRunner& git) {
  auto state = rebase_merge_folder(folder, git);
  if (!state) return;
  // The full hash is written, so skip_begun_on resolves the same commit later even if REBASE_HEAD
  // has moved or gone; its line break is trimmed off again by read_state_line.
  if (auto stopped = stopped_commit(folder, *state, git))
    (void)platform::replace_file_atomically(*state + "/" + kSkipBegunMark, *stopped + "\n");
}

void clear_skip_mark(std::string_view folder, GitRunner& git) {
  if (auto state = rebase_merge_folder(folder, git)) (void)::unlink((*state + "/" + kSkipBegunMark).c_str());
}

std::optional<std::string> skip_begun_on(std::string_view folder, GitRunner& git) {
  auto state = rebase_merge_folder(folder, git);
  if (!state) return std::nullopt;
  auto named = read_state_line(*state, kSkipBegunMark);
  if (!named) return std::nullopt;
  return commit_named(folder, *named, git);
}

std::optional<std::string> commit_named(std::string_view folder, std::string_view revision, GitRunner& git) {
  // The "^{commit}" suffix peels an annotated tag to its commit and makes a blob or tree fail, so
  // a hash returned here is a commit's.
  auto hash = trim_git_output(
      run_git(git, folder, {"rev-parse", "-q", "--verify", "--end-of-options", std::string(revision) + "^{commit}"}));
  if (!hash || hash.value().empty()) return std::nullopt;
  return hash.value();
}

}  // namespace tw::git::rebases
