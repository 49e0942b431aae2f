#include "git/operations/git_at_work.h"

#include <string>
#include <vector>

#include "core/text.h"
#include "git/folder_check.h"
#include "git/run_settings.h"
#include "platform/lock_holders.h"

namespace tw::git::operations {
namespace {

// A Git process that only reads: its own options ("-c k=v", "-C dir", "--no-pager", ...) left
// out, the rest is a local read, which changes nothing a merge or a rebase keeps.
bool reads_only(const std::vector<std::string>& args) {
  std::size_t at = 0;
  while (at < args.size() && !args[at].empty() && args[at].front() == '-') {
    if (args[at] == "-c" || args[at] == "-C") ++at;
    ++at;
  }
  if (at >= args.size()) return false;
  return is_local_read(std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(at), args.end()));
}

}  // namespace

bool git_at_work_in(std::string_view folder, GitRunner& git) {
  const std::string place(folder);
  if (place.empty() || !is_folder(place)) return false;
  std::vector<std::string> folders = {place};
  // The git folder of a linked worktree lies outside it; a main worktree's is inside already.
  auto git_dir = trim_git_output(run_git(git, folder, {"rev-parse", "--path-format=absolute", "--git-dir"}));
  if (git_dir && !git_dir.value().empty()) folders.push_back(git_dir.value());
  return platform::git_process_works_in(folders, reads_only);
}

Status refuse_while_git_works(std::string_view folder, GitRunner& git) {
  if (git_at_work_in(folder, git)) return Err(ErrKind::Locked, kGitStillWorking);
  return ok_status();
}

}  // namespace tw::git::operations
