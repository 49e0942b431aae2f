#include "git/operations/git_at_work.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "git/folder_check.h"
#include "git/run_settings.h"
#include "platform/lock_holders.h"
#include "platform/process_marks.h"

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

using Harmless = std::function<bool(const std::vector<std::string>&)>;

// The first Git at work in `folders` that is not this application's own: the runs it makes
// itself are ordered by its write turns and coordinators, and the parts that give up their
// turn (a fetch, a push) touch neither the index nor the work tree. Only this process's own
// runs (and what they start) carry its mark; a Git a killed process of the application left,
// one from a terminal or one of another process running the same command line never does, so
// each process is judged by its own mark, never by its command line.
std::optional<platform::GitAtWork> foreign_git_working_in(const std::vector<std::string>& folders,
                                                          const Harmless& harmless) {
  return platform::git_process_working_in(folders, harmless,
                                          [](std::int64_t pid) { return platform::carries_own_mark(pid); });
}

}  // namespace

namespace {

std::optional<platform::GitAtWork> working_in(std::string_view folder, GitRunner& git) {
  const std::string place(folder);
  if (place.empty() || !is_folder(place)) return std::nullopt;
  std::vector<std::string> folders = {place};
  // The git folder of a linked worktree lies outside it; a main worktree's is inside already.
  // A worktree's top names it in its ".git" (read without a Git run, as every writing command's
  // gate asks); Git is asked for any other folder.
  if (auto named = git_dir_of(folder)) {
    folders.push_back(*named);
  } else {
    auto git_dir = trim_git_output(run_git(git, folder, {"rev-parse", "--path-format=absolute", "--git-dir"}));
    if (git_dir && !git_dir.value().empty()) folders.push_back(git_dir.value());
  }
  return foreign_git_working_in(folders, git_process_reads_only);
}

std::optional<platform::GitAtWork> working_in(std::string_view repo, std::string_view folder, GitRunner& git) {
  if (auto seen = working_in(folder, git)) return seen;
  const std::string top(repo);
  if (top.empty() || repo == folder || !is_folder(top)) return std::nullopt;
  std::vector<std::string> folders = {top};
  auto common = trim_git_output(run_git(git, repo, {"rev-parse", "--path-format=absolute", "--git-common-dir"}));
  if (common && !common.value().empty()) folders.push_back(common.value());
  const std::vector<std::string> names = spellings(folder);
  return foreign_git_working_in(folders, [&](const std::vector<std::string>& args) {
    const bool names_folder = std::any_of(args.begin(), args.end(), [&](const std::string& arg) {
      return std::find(names.begin(), names.end(), arg) != names.end();
    });
    return !names_folder || git_process_reads_only(args);
  });
}

// The refusal, naming the process waited on, its user and its command as far as they are known.
Err still_working(const platform::GitAtWork& seen) {
  std::string process = fmt::format("proceso {}", seen.pid);
  if (!seen.user.empty()) process += fmt::format(" de «{}»", seen.user);
  if (!seen.command.empty()) process += fmt::format(" («{}»)", seen.command);
  return Err(ErrKind::Locked, fmt::format("{} Se espera al {}.", kGitStillWorking, process));
}

}  // namespace

std::string still_working_on(std::string_view operation) {
  return fmt::format(
      "Git todavía está trabajando en este {}. Espera a que termine; después podrás continuarlo o abortarlo.",
      operation);
}

Status refuse_while_git_works(std::string_view folder, GitRunner& git) {
  if (auto seen = working_in(folder, git)) return still_working(*seen);
  return ok_status();
}

Status refuse_while_git_works(std::string_view repo, std::string_view folder, GitRunner& git) {
  if (auto seen = working_in(repo, folder, git)) return still_working(*seen);
  return ok_status();
}

}  // namespace tw::git::operations
