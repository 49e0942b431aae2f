/*
 * Tells which unfinished Git operation a folder is in by testing for the state files Git leaves.
 * One rev-parse call locates all of them, and the three questions about an operation read that
 * state afresh each time.
 */
#include "git/repository_state.h"

#include <sys/stat.h>

#include <filesystem>

#include "core/text.h"
#include "git/runner.h"

namespace tw::git {
namespace {

// The state files and folders as Git places them, in this order. Git's own status judges an
// operation by whether they exist, and so do we.
constexpr const char* kStatePaths[] = {"MERGE_HEAD", "rebase-merge", "rebase-apply", "CHERRY_PICK_HEAD", "REVERT_HEAD"};

enum class Kind { File, Folder };

bool exists_as(const std::string& path, Kind kind) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  // The type has to fit as well: a folder named MERGE_HEAD does not count as a merge.
  return kind == Kind::Folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
}

}  // namespace

RepositoryState read_repository_state(std::string_view folder, GitRunner& git) {
  // Git names each path itself, so a linked worktree's own git directory is asked.
  GitArgs args = {"rev-parse"};
  // Git answers with one line per --git-path, in the order asked, so the indexes used below are
  // positions in kStatePaths.
  for (const char* name : kStatePaths) {
    args.push_back("--git-path");
    args.push_back(name);
  }
  auto paths = run_git(git, folder, args);
  // When Git fails, as outside a repository, the caller gets a default state and no error.
  if (!paths) return {};
  std::vector<std::string_view> lines = split_lines(paths.value());
  auto present = [&](std::size_t index, Kind kind) {
    if (index >= lines.size() || lines[index].empty()) return false;
    std::string_view line = lines[index];
    // Git may answer relative to the folder it ran in: ".git/MERGE_HEAD" for "/r" becomes
    // "/r/.git/MERGE_HEAD".
    std::string path = line.front() == '/' ? std::string(line) : std::string(folder) + "/" + std::string(line);
    return exists_as(path, kind);
  };
  RepositoryState state;
  state.merge = present(0, Kind::File);
  state.rebase = present(1, Kind::Folder) || present(2, Kind::Folder);
  // A rebase replays commits by picking them and can leave such a head of its own, so a running
  // rebase rules out both cherry-pick and revert.
  state.cherry_pick = !state.rebase && present(3, Kind::File);
  state.revert = !state.rebase && present(4, Kind::File);
  return state;
}

bool cherry_pick_in_progress(std::string_view folder, GitRunner& git) {
  return read_repository_state(folder, git).cherry_pick;
}

std::optional<std::string> picking_in_progress(std::string_view folder, GitRunner& git) {
  RepositoryState state = read_repository_state(folder, git);
  if (state.cherry_pick) return "cherry-pick";
  if (state.revert) return "revert";
  return std::nullopt;
}

std::optional<std::string> operation_in_progress(std::string_view folder, GitRunner& git) {
  RepositoryState state = read_repository_state(folder, git);
  // Merge is not ruled out by a rebase, so with both present the order of these tests decides and
  // "merge" is returned.
  if (state.merge) return "merge";
  if (state.rebase) return "rebase";
  if (state.cherry_pick) return "cherry-pick";
  if (state.revert) return "revert";
  return std::nullopt;
}

std::optional<std::string> git_file_path(std::string_view folder, std::string_view name, GitRunner& git) {
  auto located = trim_git_output(run_git(git, folder, {"rev-parse", "--git-path", std::string(name)}));
  // Only the location is worked out; whether the file exists is left to the caller.
  if (!located || located.value().empty()) return std::nullopt;
  std::string path = located.value();
  if (path.front() != '/') path = (std::filesystem::path(folder) / path).string();
  return path;
}

}  // namespace tw::git
