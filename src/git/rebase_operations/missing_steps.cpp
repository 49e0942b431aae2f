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

// One line of a list, with the commit it applies resolved when it applies one.
struct Line {
  std::string text;                // as written, trimmed
  std::optional<ListedStep> step;  // when it applies a commit
};

std::vector<Line> lines_of(std::string_view text) {
  std::vector<Line> lines;
  for (std::string_view line : step_lines(text)) lines.push_back(Line{std::string(trim_view(line)), parse_step(line)});
  return lines;
}

// Whether two lines name the same step: the same command on the same commit (one list may
// abbreviate the hash the other writes whole), or, for a step that applies no commit (exec,
// label, update-ref, ...), the same text.
bool same_step(const Line& a, const Line& b) {
  if (a.step.has_value() != b.step.has_value()) return false;
  if (!a.step) return a.text == b.text;
  if (a.step->command != b.step->command) return false;
  return names_commit(a.step->commit, b.step->commit) || names_commit(b.step->commit, a.step->commit);
}

std::string label_of(const Line& line) { return line.step ? step_label(*line.step) : line.text; }

StepCheck only_abort(const std::string& label) {
  return StepCheck{UnappliedStep::Interrupted,
                   fmt::format("Git perdió el paso «{}» de sus listas del rebase y no se puede devolver a su sitio; "
                               "aborta el rebase para volver al estado anterior.",
                               label)};
}

// The one line of `starting` whose absence makes it `now`, when that line sits at `at`.
std::optional<std::size_t> the_one_left_out(const std::vector<Line>& starting, const std::vector<Line>& now,
                                            std::size_t at) {
  if (starting.size() != now.size() + 1 || at >= starting.size()) return std::nullopt;
  for (std::size_t i = 0; i < now.size(); ++i)
    if (!same_step(starting[i < at ? i : i + 1], now[i])) return std::nullopt;
  return at;
}

}  // namespace

Result<StepCheck> restore_missing_steps(std::string_view folder, GitRunner& git) {
  const StepCheck none;
  auto state = rebase_merge_folder(folder, git);
  if (!state) return none;
  const std::string done = read_state_file(*state, "done").value_or("");
  const std::string todo = read_state_file(*state, "git-rebase-todo").value_or("");
  if (!is_valid_utf8(done) || !is_valid_utf8(todo)) return none;
  // Git counts the steps of the list it runs (the plan as edited, not its copy from before the
  // edit) into "end" each time it starts or continues, and from then on only moves steps from
  // the todo list to the done list. Fewer steps in the two lists than that count is a step lost
  // between the two writes; a step of the copy that the plan dropped is not one.
  auto counted = read_state_line(*state, "end");
  std::uint64_t total = 0;
  if (counted)
    if (auto number = parse_u64(*counted)) total = *number;
  const std::vector<Line> done_lines = lines_of(done);
  const std::vector<Line> todo_lines = lines_of(todo);
  const std::size_t listed = done_lines.size() + todo_lines.size();
  if (listed >= total) return none;
  // `git rebase --edit-todo` writes its copy of the list as it was before the user's edit and
  // leaves the count alone until the next continue: a copy written after the count means the
  // user changed the list since, and a step taken off it was taken off on purpose.
  if (written_after(*state + "/git-rebase-todo.backup", *state + "/end")) return none;

  // The lost step can be put back only when the list Git runs is its copy as it was written,
  // less that one step, right after the steps done. A plan edited before the start (reordered,
  // reworded, steps dropped) does not say what the lost step was.
  auto copy = read_state_file(*state, "git-rebase-todo.backup");
  std::vector<Line> now = done_lines;
  now.insert(now.end(), todo_lines.begin(), todo_lines.end());
  std::optional<std::size_t> lost;
  std::vector<Line> starting;
  if (copy && is_valid_utf8(*copy)) {
    starting = lines_of(*copy);
    lost = the_one_left_out(starting, now, done_lines.size());
  }
  if (!lost || total != listed + 1)
    return StepCheck{UnappliedStep::Interrupted,
                     "Git perdió un paso de sus listas del rebase y no se puede saber cuál; aborta el rebase para "
                     "volver al estado anterior."};
  const std::string label = label_of(starting[*lost]);
  if (!index_and_tree_are_head(folder, git)) return only_abort(label);

  if (auto written = platform::replace_file_atomically(*state + "/git-rebase-todo", starting[*lost].text + "\n" + todo);
      !written)
    return Err(ErrKind::Io, "No se pudo devolver el paso a la lista del rebase: " + written.error());
  clear_previous_stop(folder, *state, git);
  return StepCheck{UnappliedStep::PutBack,
                   fmt::format("Git había quitado el paso «{}» de la lista del rebase sin llegar a aplicarlo; se "
                               "devolvió a la lista y se aplicará al continuar.",
                               label)};
}

}  // namespace tw::git::rebases
