#include "git/rebase_operations/staged_work.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "git/named_files.h"
#include "git/rebase_operations/rebase_state_files.h"
#include "git/rebase_operations/rebase_step_lists.h"
#include "git/repository_state.h"

namespace tw::git::rebases {
namespace {

// What the user does with the staged work so that it is kept, and then with the rebase.
std::string way_out(std::string_view then) {
  return fmt::format("Guárdalos en un stash, {} y aplica después ese stash para recuperarlos tal como están.", then);
}

// How the user reads the step `commit`: its line of the done list, else its short hash.
std::string step_named(const std::string& state, const std::string& commit) {
  const std::vector<ListedStep> done = applying_steps(read_state_file(state, "done").value_or(""));
  for (auto step = done.rbegin(); step != done.rend(); ++step)
    if (names_commit(step->commit, commit)) return step_label(*step);
  return commit.substr(0, 7);
}

// Whether HEAD moved after Git stopped: Git writes HEAD before the files of its stop (an "edit"
// stop's own commit included), and next writes it when the step's commit is made. The stop is
// dated by "stopped-sha", else by the step's message.
bool head_moved_since_stop(std::string_view folder, const std::string& state, GitRunner& git) {
  auto head = git_file_path(folder, "HEAD", git);
  if (!head) return false;
  const std::string stop = state + (read_state_file(state, "stopped-sha") ? "/stopped-sha" : "/message");
  return written_after(*head, stop);
}

}  // namespace

Status refuse_staged_work_without_step(std::string_view folder, GitRunner& git) {
  auto state = rebase_merge_folder(folder, git);
  if (!state) return ok_status();
  auto listed = run_git(git, folder, {"diff-index", "--cached", "-z", "--name-only", "--no-renames", "HEAD", "--"});
  if (!listed) return ok_status();
  std::vector<std::string> staged;
  for (std::string_view path : split(listed.value(), '\0'))
    if (!path.empty()) staged.emplace_back(path);
  if (staged.empty()) return ok_status();

  const std::string files = named_files(staged);
  const std::optional<std::string> stopped = stopped_commit(folder, *state, git);
  const std::string step =
      stopped ? "el paso «" + step_named(*state, *stopped) + "»" : "el paso en el que Git se detuvo";
  const bool has_message = read_state_file(*state, "message").has_value();
  const bool moved = has_message && head_moved_since_stop(folder, *state, git);
  // A skip the application began on this very stop, which Git may have reset before it was
  // killed: what is staged is not that step's.
  if (stopped && has_message && !moved && skip_begun_on(folder, git) == stopped)
    return Err(ErrKind::WouldOverwrite,
               fmt::format("El rebase se interrumpió mientras omitía {}, y continuar guardaría los cambios preparados "
                           "en {} como ese paso. {}",
                           step, files, way_out("omite el paso de nuevo")));
  std::string why;
  if (auto amend = read_state_line(*state, "amend")) {
    // An "edit" stop: Git amends HEAD with what is staged, as long as HEAD is still that commit.
    if (commit_named(folder, "HEAD", git) == commit_named(folder, *amend, git)) return ok_status();
    why = fmt::format(
        "Después de que Git se detuviera en {} se hizo otro commit, y Git no continuará el rebase con los cambios "
        "preparados en {}.",
        step, files);
  } else if (!has_message || !read_state_file(*state, "author-script")) {
    why = fmt::format(
        "Git ya no está detenido en ningún paso al que pertenezcan los cambios preparados en {}, y no continuará el "
        "rebase con ellos.",
        files);
  } else if (moved) {
    std::string subject = step;
    subject.front() = 'E';
    why = fmt::format(
        "{} ya tiene su commit, y continuar el rebase guardaría los cambios preparados en {} en otro commit con el "
        "mensaje de ese paso.",
        subject, files);
  } else {
    return ok_status();
  }
  return Err(ErrKind::WouldOverwrite, why + " " + way_out("continúa el rebase"));
}

}  // namespace tw::git::rebases
