#include "git/rebase_operations/missing_steps.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text.h"
#include "git/rebase_operations/rebase_state_files.h"
#include "git/rebase_operations/rebase_step_lists.h"
#include "platform/local_files.h"

namespace tw::git::rebases {
namespace {

// A step of the starting list and where the lists of now name it.
struct StartingStep {
  ListedStep step;
  std::string commit;  // the full hash, when known
  bool in_done = false;
  bool in_todo = false;
};

bool any_names(const std::vector<ListedStep>& list, const StartingStep& wanted) {
  for (const ListedStep& step : list)
    if (names_commit(step.commit, wanted.commit)) return true;
  return false;
}

// The steps Git accepted at the start, from its copy of the list; none without a copy.
std::optional<std::vector<StartingStep>> from_backup(const std::string& state, std::string_view folder,
                                                     GitRunner& git) {
  auto backup = read_state_file(state, "git-rebase-todo.backup");
  if (!backup || !is_valid_utf8(*backup)) return std::nullopt;
  std::vector<StartingStep> steps;
  for (ListedStep& step : applying_steps(*backup)) {
    auto full = commit_named(folder, step.commit, git);
    if (!full) return std::nullopt;
    steps.push_back(StartingStep{std::move(step), std::move(*full)});
  }
  return steps;
}

// The commits a plain rebase of the branch's tip before the rebase onto "onto" applies, oldest
// first, as Git picks them; none when Git's files do not name them.
std::optional<std::vector<StartingStep>> from_commits(const std::string& state, std::string_view folder,
                                                      GitRunner& git) {
  auto onto = read_state_line(state, "onto");
  auto tip = read_state_line(state, "orig-head");
  if (!onto || !tip) return std::nullopt;
  auto listed = run_git(git, folder,
                        {"rev-list", "--reverse", "--no-merges", "--right-only", "--cherry-pick", "--topo-order",
                         "--end-of-options", *onto + "..." + *tip});
  if (!listed) return std::nullopt;
  std::vector<StartingStep> steps;
  for (std::string_view line : split_lines(listed.value())) {
    const std::string commit(trim_view(line));
    if (commit.empty()) continue;
    steps.push_back(StartingStep{ListedStep{"pick " + commit, "pick", commit, ""}, commit});
  }
  return steps;
}

std::string labels_of(const std::vector<const StartingStep*>& missing) {
  std::string labels;
  for (const StartingStep* step : missing) {
    if (!labels.empty()) labels += "», «";
    labels += step_label(step->step);
  }
  return labels;
}

StepCheck only_abort(const std::vector<const StartingStep*>& missing) {
  return StepCheck{UnappliedStep::Interrupted,
                   fmt::format("Git perdió el paso «{}» de sus listas del rebase y no se puede devolver a su sitio; "
                               "aborta el rebase para volver al estado anterior.",
                               labels_of(missing))};
}

// Whether the missing steps come after every step only done and before every step to do.
bool in_their_place(const std::vector<StartingStep>& steps) {
  std::size_t last_done = 0, first_missing = steps.size(), last_missing = 0, first_todo = steps.size();
  bool any_done = false;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const StartingStep& step = steps[i];
    if (step.in_todo) {
      first_todo = std::min(first_todo, i);
    } else if (step.in_done) {
      last_done = i;
      any_done = true;
    } else {
      first_missing = std::min(first_missing, i);
      last_missing = i;
    }
  }
  return (!any_done || last_done < first_missing) && last_missing < first_todo;
}

}  // namespace

Result<StepCheck> restore_missing_steps(std::string_view folder, GitRunner& git) {
  const StepCheck none;
  auto state = rebase_merge_folder(folder, git);
  if (!state) return none;
  const std::string done = read_state_file(*state, "done").value_or("");
  const std::string todo = read_state_file(*state, "git-rebase-todo").value_or("");
  if (!is_valid_utf8(done) || !is_valid_utf8(todo)) return none;
  auto backed_up = from_backup(*state, folder, git);
  const bool from_copy = backed_up.has_value();
  auto starting = from_copy ? std::move(backed_up) : from_commits(*state, folder, git);
  if (!starting) return none;

  const std::vector<ListedStep> done_steps = applying_steps(done);
  const std::vector<ListedStep> todo_steps = applying_steps(todo);
  std::vector<const StartingStep*> missing;
  for (StartingStep& step : *starting) {
    step.in_done = any_names(done_steps, step);
    step.in_todo = any_names(todo_steps, step);
    if (!step.in_done && !step.in_todo) missing.push_back(&step);
  }
  if (missing.empty()) return none;
  // Without Git's copy a step the user's plan dropped cannot be told from a lost one, and a
  // step out of its place cannot be put back where Git would have run it.
  if (!from_copy || !in_their_place(*starting) || !index_and_tree_are_head(folder, git)) return only_abort(missing);

  std::string lines;
  for (const StartingStep* step : missing) lines += step->step.line + "\n";
  if (auto written = platform::replace_file_atomically(*state + "/git-rebase-todo", lines + todo); !written)
    return Err(ErrKind::Io, "No se pudo devolver el paso a la lista del rebase: " + written.error());
  clear_previous_stop(folder, *state, git);
  return StepCheck{UnappliedStep::PutBack,
                   fmt::format("Git había quitado el paso «{}» de la lista del rebase sin llegar a aplicarlo; se "
                               "devolvió a la lista y se aplicará al continuar.",
                               labels_of(missing))};
}

}  // namespace tw::git::rebases
