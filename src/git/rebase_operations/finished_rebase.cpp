#include "git/rebase_operations/finished_rebase.h"

#include <fmt/format.h>

#include "git/rebase_operations/rebase_progress.h"
#include "git/rebase_operations/rebase_state_files.h"

namespace tw::git::rebases {
namespace {

constexpr std::string_view kBranches = "refs/heads/";

// The branch a rebase in `state` (its folder) rewrites, as a full reference name: Git's
// "head-name", else the record's branch, else the branch HEAD is on.
std::optional<std::string> rewritten_branch(std::string_view folder, const std::string& state,
                                            const RebaseOperation* record, GitRunner& git) {
  if (auto named = read_state_line(state, "head-name")) {
    if (named->starts_with(kBranches)) return named;
    return std::nullopt;  // a rebase of a detached HEAD
  }
  if (record != nullptr && !record->branch_to_rewrite.empty())
    return std::string(kBranches) + record->branch_to_rewrite;
  auto attached = trim_git_output(run_git(git, folder, {"symbolic-ref", "-q", "HEAD"}));
  if (attached && attached.value().starts_with(kBranches)) return std::move(attached).value();
  return std::nullopt;
}

// The commit the branch had when the rebase in `state` started: Git's "orig-head", else the
// record's.
std::optional<std::string> rebase_start(const std::string& state, const RebaseOperation* record) {
  if (auto named = read_state_line(state, "orig-head")) return named;
  if (record != nullptr && !record->source_head_before.empty()) return record->source_head_before;
  return std::nullopt;
}

// Whether the last entry of `branch`'s log is the one Git writes when it ends a rebase of it.
bool log_says_rebase_ended(std::string_view folder, const std::string& branch, GitRunner& git) {
  auto last = trim_git_output(run_git(git, folder, {"log", "-g", "-n", "1", "--format=%gs", branch, "--"}));
  return last && last.value().starts_with("rebase (finish): " + branch + " onto ");
}

// The branch of a rebase Git left finished in `folder`, none when it is not so left.
std::optional<std::string> finished_branch(std::string_view folder, GitRunner& git, const RebaseOperation* record) {
  auto state = rebase_merge_folder(folder, git);
  if (!state) return std::nullopt;
  if (auto todo = read_state_file(*state, "git-rebase-todo"); todo && count_rebase_steps(*todo) != 0)
    return std::nullopt;
  auto branch = rewritten_branch(folder, *state, record, git);
  if (!branch) return std::nullopt;
  auto tip = commit_named(folder, *branch, git);
  auto head = commit_named(folder, "HEAD", git);
  if (!tip || !head || *tip != *head) return std::nullopt;
  const std::optional<std::string> started_at = rebase_start(*state, record);
  if (started_at) return *tip != *started_at ? branch : std::nullopt;
  return log_says_rebase_ended(folder, *branch, git) ? branch : std::nullopt;
}

// The branch of a rebase whose abort Git completed in `folder` but for the removal of its state
// folder, none when it is not so left. Git aborts by putting the work tree, the index and the
// branch back at the commit the rebase started from and HEAD back onto the branch, with
// "rebase (abort): returning to <branch>" in HEAD's log, and only then removes its folder file
// by file: while a rebase stands HEAD is detached, so HEAD on the branch with that entry last in
// its log (or, where the log is not kept, with the branch at its start and Git's state no longer
// readable) is an abort Git had done.
std::optional<std::string> aborted_branch(std::string_view folder, GitRunner& git, const RebaseOperation* record) {
  auto state = rebase_merge_folder(folder, git);
  if (!state) return std::nullopt;
  auto branch = rewritten_branch(folder, *state, record, git);
  if (!branch) return std::nullopt;
  auto attached = trim_git_output(run_git(git, folder, {"symbolic-ref", "-q", "HEAD"}));
  if (!attached || attached.value() != *branch) return std::nullopt;
  auto last = trim_git_output(run_git(git, folder, {"log", "-g", "-n", "1", "--format=%gs", "HEAD", "--"}));
  if (last && last.value() == "rebase (abort): returning to " + *branch) return branch;
  const std::optional<std::string> started_at = rebase_start(*state, record);
  auto tip = commit_named(folder, *branch, git);
  const bool readable =
      read_state_line(*state, "onto") && read_state_line(*state, "orig-head") && read_state_line(*state, "head-name");
  if (!readable && started_at && tip && *tip == *started_at) return branch;
  return std::nullopt;
}

// Git ends a rebase by moving the branch, then putting HEAD back onto it, then removing its
// state: a Git that died between the first two left HEAD detached on the branch's new commit.
// HEAD goes back onto the branch as Git would have put it, with Git's own reflog message.
Status attach_head_as_git_would(std::string_view folder, const std::string& branch, GitRunner& git) {
  if (git_succeeds(git, folder, {"symbolic-ref", "-q", "HEAD"})) return ok_status();
  auto attached =
      run_git(git, folder, {"symbolic-ref", "-m", "rebase (finish): returning to " + branch, "HEAD", branch});
  if (!attached) return attached.err();
  return ok_status();
}

}  // namespace

bool rebase_left_finished(std::string_view folder, GitRunner& git, const RebaseOperation* record) {
  return finished_branch(folder, git, record).has_value();
}

bool rebase_left_aborted(std::string_view folder, GitRunner& git, const RebaseOperation* record) {
  return aborted_branch(folder, git, record).has_value();
}

Status quit_finished_rebase(std::string_view folder, GitRunner& git, const RebaseOperation* record) {
  if (auto branch = finished_branch(folder, git, record))
    if (auto attached = attach_head_as_git_would(folder, *branch, git); !attached) return attached;
  auto quit = run_git(git, folder, {"rebase", "--quit"});
  if (!quit) return quit.err();
  // `--quit` leaves the stop's reference, which Git's own end of the rebase removes.
  if (commit_named(folder, "REBASE_HEAD", git))
    if (auto removed = run_git(git, folder, {"update-ref", "-d", "REBASE_HEAD"}); !removed) return removed.err();
  return ok_status();
}

std::string finished_rebase_text(std::string_view branch) {
  return fmt::format(
      "El rebase de «{}» ya había terminado: la rama ya estaba reescrita y solo faltaba quitar el estado que Git dejó "
      "pendiente, que se quitó.",
      branch);
}

std::string aborted_rebase_text(std::string_view branch) {
  return fmt::format(
      "El abort del rebase de «{}» ya se había hecho: la rama ya estaba en su punto de partida y solo faltaba quitar "
      "el estado que Git dejó pendiente, que se quitó.",
      branch);
}

std::string rebased_branch_in(std::string_view folder, GitRunner& git) {
  auto state = rebase_merge_folder(folder, git);
  if (!state) return "";
  std::string branch = read_state_line(*state, "head-name").value_or("");
  if (branch.empty()) branch = finished_branch(folder, git, nullptr).value_or("");
  if (branch.empty()) branch = aborted_branch(folder, git, nullptr).value_or("");
  if (branch.starts_with(kBranches)) branch.erase(0, kBranches.size());
  return branch;
}

}  // namespace tw::git::rebases
