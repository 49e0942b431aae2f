#include "git/operations/git_at_work.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/text.h"
#include "git/folder_check.h"
#include "git/run_settings.h"
#include "platform/lock_holders.h"

namespace tw::git::operations {
namespace {

// The ways a Git's arguments may spell `folder`: as given, normalized, and with links resolved.
std::vector<std::string> spellings(std::string_view folder) {
  namespace fs = std::filesystem;
  const fs::path given{std::string(folder)};
  std::vector<std::string> out = {given.string(), given.lexically_normal().string()};
  std::error_code failed;
  const fs::path resolved = fs::weakly_canonical(given, failed);
  if (!failed) out.push_back(resolved.string());
  for (std::string& spelling : out)
    while (spelling.size() > 1 && spelling.back() == '/') spelling.pop_back();
  return out;
}

}  // namespace

bool git_at_work_in(std::string_view folder, GitRunner& git) {
  const std::string place(folder);
  if (place.empty() || !is_folder(place)) return false;
  std::vector<std::string> folders = {place};
  // The git folder of a linked worktree lies outside it; a main worktree's is inside already.
  auto git_dir = trim_git_output(run_git(git, folder, {"rev-parse", "--path-format=absolute", "--git-dir"}));
  if (git_dir && !git_dir.value().empty()) folders.push_back(git_dir.value());
  return platform::git_process_works_in(folders, git_process_reads_only);
}

bool git_at_work_in(std::string_view repo, std::string_view folder, GitRunner& git) {
  if (git_at_work_in(folder, git)) return true;
  const std::string top(repo);
  if (top.empty() || repo == folder || !is_folder(top)) return false;
  std::vector<std::string> folders = {top};
  auto common = trim_git_output(run_git(git, repo, {"rev-parse", "--path-format=absolute", "--git-common-dir"}));
  if (common && !common.value().empty()) folders.push_back(common.value());
  const std::vector<std::string> names = spellings(folder);
  return platform::git_process_works_in(folders, [&](const std::vector<std::string>& args) {
    const bool names_folder = std::any_of(args.begin(), args.end(), [&](const std::string& arg) {
      return std::find(names.begin(), names.end(), arg) != names.end();
    });
    return !names_folder || git_process_reads_only(args);
  });
}

Status refuse_while_git_works(std::string_view folder, GitRunner& git) {
  if (git_at_work_in(folder, git)) return Err(ErrKind::Locked, kGitStillWorking);
  return ok_status();
}

Status refuse_while_git_works(std::string_view repo, std::string_view folder, GitRunner& git) {
  if (git_at_work_in(repo, folder, git)) return Err(ErrKind::Locked, kGitStillWorking);
  return ok_status();
}

}  // namespace tw::git::operations
