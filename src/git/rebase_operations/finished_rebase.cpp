#include "git/rebase_operations/finished_rebase.h"

#include <fmt/format.h>

#include "git/rebase_operations/rebase_progress.h"
#include "git/rebase_operations/rebase_state_files.h"

namespace tw::git::rebases {

bool rebase_left_finished(std::string_view folder, GitRunner& git) {
  auto state = rebase_merge_folder(folder, git);
  if (!state) return false;
  auto todo = read_state_file(*state, "git-rebase-todo");
  if (!todo || count_rebase_steps(*todo) != 0) return false;
  auto branch = read_state_line(*state, "head-name");
  auto started_at = read_state_line(*state, "orig-head");
  if (!branch || !started_at || !branch->starts_with("refs/heads/")) return false;
  auto tip = commit_named(folder, *branch, git);
  auto head = commit_named(folder, "HEAD", git);
  return tip && head && *tip == *head && *tip != *started_at;
}

namespace {

// Git ends a rebase by moving the branch, then putting HEAD back onto it, then removing its
// state: a Git that died between the first two left HEAD detached on the branch's new commit.
// HEAD goes back onto the branch as Git would have put it, with Git's own reflog message.
Status attach_head_as_git_would(std::string_view folder, GitRunner& git) {
  auto state = rebase_merge_folder(folder, git);
  if (!state) return ok_status();
  auto branch = read_state_line(*state, "head-name");
  if (!branch || !branch->starts_with("refs/heads/")) return ok_status();
  if (git_succeeds(git, folder, {"symbolic-ref", "-q", "HEAD"})) return ok_status();
  auto tip = commit_named(folder, *branch, git);
  auto head = commit_named(folder, "HEAD", git);
  if (!tip || !head || *tip != *head) return ok_status();
  auto attached =
      run_git(git, folder, {"symbolic-ref", "-m", "rebase (finish): returning to " + *branch, "HEAD", *branch});
  if (!attached) return attached.err();
  return ok_status();
}

}  // namespace

Status quit_finished_rebase(std::string_view folder, GitRunner& git) {
  if (auto attached = attach_head_as_git_would(folder, git); !attached) return attached;
  auto quit = run_git(git, folder, {"rebase", "--quit"});
  if (!quit) return quit.err();
  return ok_status();
}

std::string finished_rebase_text(std::string_view branch) {
  return fmt::format(
      "El rebase de «{}» ya había terminado: la rama ya estaba reescrita y solo faltaba quitar el estado que Git dejó "
      "pendiente, que se quitó.",
      branch);
}

std::string rebased_branch_in(std::string_view folder, GitRunner& git) {
  auto state = rebase_merge_folder(folder, git);
  if (!state) return "";
  std::string branch = read_state_line(*state, "head-name").value_or("");
  if (branch.starts_with("refs/heads/")) branch.erase(0, 11);
  return branch;
}

}  // namespace tw::git::rebases
