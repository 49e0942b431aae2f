#include "git/rebase_operations/unapplied_step.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "core/text.h"
#include "git/rebase_operations/missing_steps.h"
#include "git/rebase_operations/rebase_state_files.h"
#include "git/rebase_operations/rebase_step_lists.h"
#include "git/rebase_operations/squash_chain.h"
#include "platform/local_files.h"

namespace tw::git::rebases {
namespace {

bool lists_commit(const std::optional<std::string>& list, const std::string& commit) {
  if (!list) return false;
  for (std::string_view line : split_lines(*list))
    if (trim_view(line).substr(0, commit.size()) == commit) return true;
  return false;
}

// Git stopped on the step: its stop files name it, and they are all there. Git writes the
// author script as it begins a step, then, where it stops, "stopped-sha", REBASE_HEAD, the patch
// and the message one after the other, and for a commit it made and will amend at the continue
// (an "edit" stop) "amend", having removed the author script with the commit. A continue reads
// the message, and the author script unless it amends: a stop written only in part (Git died
// between those writes) is no stop, but a step Git left half applied. Git writes REBASE_HEAD as
// it begins a step, before it applies it, so REBASE_HEAD counts only beside the message.
bool stopped_on(std::string_view folder, const std::string& state, const std::string& commit, GitRunner& git) {
  if (!read_state_file(state, "message")) return false;
  if (!read_state_file(state, "author-script") && !read_state_file(state, "amend")) return false;
  if (auto stopped = read_state_line(state, "stopped-sha"); stopped && commit.starts_with(*stopped)) return true;
  return commit_named(folder, "REBASE_HEAD", git) == commit;
}

// A scratch index file of our own, removed with the object.
class ScratchIndex {
 public:
  ScratchIndex() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-index-XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return;
    ::close(fd);
    // Git reads an empty file as a damaged index: it must not exist until read-tree writes it.
    ::unlink(pattern.c_str());
    path_ = std::move(pattern);
  }
  ~ScratchIndex() {
    if (!path_.empty()) (void)::unlink(path_.c_str());
  }
  ScratchIndex(const ScratchIndex&) = delete;
  ScratchIndex& operator=(const ScratchIndex&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Whether HEAD holds the change the commit makes: the commit's own patch can be taken back
// from HEAD's content, read into a scratch index (the repository's index may hold a step Git
// had begun).
bool change_in_head(std::string_view folder, const std::string& commit, GitRunner& git) {
  auto patch = run_git(git, folder,
                       {"diff-tree", "-p", "--binary", "--full-index", "--no-commit-id", "--no-ext-diff",
                        "--no-textconv", "--root", commit});
  if (!patch || patch.value().empty()) return false;
  ScratchIndex scratch;
  if (scratch.path().empty()) return false;
  const EnvPairs index{{"GIT_INDEX_FILE", scratch.path()}};
  if (!run_git(git, GitCall{std::string(folder), {"read-tree", "HEAD"}, index})) return false;
  GitCall check{std::string(folder), {"apply", "--check", "--cached", "--reverse", "--whitespace=nowarn", "-"}, index};
  check.input = patch.value();
  return static_cast<bool>(run_git(git, check));
}

// Whether files the commit adds or changes lie in the work tree unknown to the index: Git writes
// a step's files into the work tree before it writes the index, so a Git killed in between
// leaves them there while the index is still HEAD's.
bool step_files_left_in_tree(std::string_view folder, const std::string& commit, GitRunner& git) {
  auto changed = run_git(
      git, folder,
      {"diff-tree", "-r", "-z", "--name-only", "--no-renames", "--no-commit-id", "--root", "--diff-filter=d", commit});
  if (!changed) return false;
  GitArgs untracked = {"ls-files", "-z", "--others", "--"};
  for (std::string_view path : split(changed.value(), '\0'))
    if (!path.empty()) untracked.emplace_back(path);
  if (untracked.size() == 4) return false;
  auto listed = run_git(git, folder, untracked);
  return listed && !listed.value().empty();
}

// The paths Git lists, NUL-separated, from `args`; none when it fails.
std::optional<std::set<std::string>> listed_paths(std::string_view folder, const GitArgs& args, GitRunner& git) {
  auto listed = run_git(git, folder, args);
  if (!listed) return std::nullopt;
  std::set<std::string> paths;
  for (std::string_view path : split(listed.value(), '\0'))
    if (!path.empty()) paths.emplace(path);
  return paths;
}

// Whether the index and the work tree hold HEAD's content at every path the commit changes.
// Git writes a step only there (the work tree's files, then the index), so what differs
// elsewhere, work the user staged or edited once Git had stopped, is no sign that Git began it.
bool step_paths_are_head(std::string_view folder, const std::string& commit, GitRunner& git) {
  auto touched = listed_paths(
      folder, {"diff-tree", "-r", "-z", "--name-only", "--no-renames", "--no-commit-id", "--root", commit}, git);
  auto staged =
      listed_paths(folder, {"diff-index", "--cached", "-z", "--name-only", "--no-renames", "HEAD", "--"}, git);
  auto edited = listed_paths(folder, {"diff-files", "-z", "--name-only", "--no-renames", "--"}, git);
  if (!touched || !staged || !edited) return false;
  for (const std::string& path : *touched)
    if (staged->contains(path) || edited->contains(path)) return false;
  return true;
}

bool is_reword(const ListedStep& step) { return step.command == "reword" || step.command == "r"; }

// HEAD still carries the message of `commit` as it was before the rebase.
bool head_has_message_of(std::string_view folder, const std::string& commit, GitRunner& git) {
  auto head = run_git(git, folder, {"show", "-s", "--format=%B", "HEAD"});
  auto original = run_git(git, folder, {"show", "-s", "--format=%B", commit});
  return head && original && head.value() == original.value();
}

// The done list without its last step, the todo list with that step first. The todo list is
// written first: a restore cut short leaves the step in both lists, which the next check
// finishes.
Status move_back(const std::string& state, const std::string& done, const std::string& todo, const ListedStep& step,
                 bool already_in_todo) {
  if (!already_in_todo) {
    if (auto written = platform::replace_file_atomically(state + "/git-rebase-todo", step.line + "\n" + todo); !written)
      return Err(ErrKind::Io, "No se pudo devolver el paso a la lista del rebase: " + written.error());
  }
  std::vector<std::string_view> lines = split_lines(done);
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (!is_step_line(lines[i])) continue;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  if (auto written = platform::replace_file_atomically(state + "/done", joined_lines(lines)); !written)
    return Err(ErrKind::Io, "No se pudo devolver el paso a la lista del rebase: " + written.error());
  return ok_status();
}

// The last step of the done list, with what it is read against.
struct LastDone {
  std::string state;  // Git's rebase-merge folder
  std::string done;
  std::string todo;
  ListedStep step;
  std::string commit;            // the step's commit, whole
  bool already_in_todo = false;  // a put-back cut short left it first in the todo list too
};

std::optional<LastDone> last_done_step(std::string_view folder, GitRunner& git) {
  auto state = rebase_merge_folder(folder, git);
  if (!state) return std::nullopt;
  auto done = read_state_file(*state, "done");
  if (!done || !is_valid_utf8(*done)) return std::nullopt;
  std::vector<std::string_view> done_steps = step_lines(*done);
  if (done_steps.empty()) return std::nullopt;
  auto step = parse_step(done_steps.back());
  if (!step) return std::nullopt;
  auto commit = commit_named(folder, step->commit, git);
  if (!commit) return std::nullopt;
  std::string todo = read_state_file(*state, "git-rebase-todo").value_or("");
  if (!is_valid_utf8(todo)) return std::nullopt;
  std::vector<std::string_view> todo_steps = step_lines(todo);
  const bool already_in_todo = !todo_steps.empty() && trim_view(todo_steps.front()) == step->line;
  return LastDone{*state, *done, std::move(todo), std::move(*step), std::move(*commit), already_in_todo};
}

// What Git did with the last step it marked done: ran it or stopped on it (None), never ran
// it (PutBack), began it and left it half applied (Interrupted), or made its commit without
// the new message of a reword (Unreworded). Reads only.
UnappliedStep judge_last_done(std::string_view folder, const LastDone& last, GitRunner& git) {
  if (last.already_in_todo) return UnappliedStep::PutBack;
  if (stopped_on(folder, last.state, last.commit, git)) return UnappliedStep::None;
  if (lists_commit(read_state_file(last.state, "rewritten-list"), last.commit) ||
      lists_commit(read_state_file(last.state, "rewritten-pending"), last.commit))
    return UnappliedStep::None;
  if (change_in_head(folder, last.commit, git))
    return is_reword(last.step) && head_has_message_of(folder, last.commit, git) ? UnappliedStep::Unreworded
                                                                                 : UnappliedStep::None;
  if (!step_paths_are_head(folder, last.commit, git) || step_files_left_in_tree(folder, last.commit, git))
    return UnappliedStep::Interrupted;
  return UnappliedStep::PutBack;
}

// The last step of the done list, when Git marked it done without running it.
Result<StepCheck> check_last_done_step(std::string_view folder, GitRunner& git) {
  auto last = last_done_step(folder, git);
  if (!last) return StepCheck{};
  switch (judge_last_done(folder, *last, git)) {
    case UnappliedStep::None:
      return StepCheck{};
    case UnappliedStep::Unreworded:
      return StepCheck{
          UnappliedStep::Unreworded,
          fmt::format("Git aplicó el paso «{}» pero se detuvo antes de cambiar su mensaje.", step_label(last->step))};
    case UnappliedStep::Interrupted:
      return StepCheck{UnappliedStep::Interrupted,
                       fmt::format("Git empezó a aplicar el paso «{}» y se detuvo sin terminarlo; aborta el "
                                   "rebase para volver al estado anterior.",
                                   step_label(last->step))};
    case UnappliedStep::PutBack:
      break;
  }
  if (auto moved = move_back(last->state, last->done, last->todo, last->step, last->already_in_todo); !moved)
    return moved.err();
  clear_previous_stop(folder, last->state, git);
  return StepCheck{UnappliedStep::PutBack,
                   fmt::format("Git había marcado el paso «{}» como hecho sin llegar a aplicarlo; se devolvió a la "
                               "lista del rebase y se aplicará al continuar.",
                               step_label(last->step))};
}

// The step checks of restore_unapplied_step, once no abort or unfinished start is found.
Result<StepCheck> restore_steps(std::string_view folder, GitRunner& git) {
  auto last = check_last_done_step(folder, git);
  if (!last || last.value().found == UnappliedStep::Interrupted) return last;
  // Then the steps Git took off its todo list without adding them to its done list.
  auto missing = restore_missing_steps(folder, git);
  if (!missing) return missing.err();
  if (missing.value().found == UnappliedStep::None) return last;
  if (missing.value().found == UnappliedStep::Interrupted || last.value().found == UnappliedStep::None) return missing;
  last.value().text += " " + missing.value().text;
  return last;
}

}  // namespace

bool first_checkout_unfinished(std::string_view folder, GitRunner& git) {
  auto state = rebase_merge_folder(folder, git);
  if (!state || read_state_file(*state, "msgnum")) return false;
  auto started_at = read_state_line(*state, "orig-head");
  if (!started_at) return false;
  // The done list holds nothing but the picks Git passed over before its checkout; anything
  // else is a step Git has taken, and no longer the start.
  const std::string done = read_state_file(*state, "done").value_or("");
  const std::vector<ListedStep> passed_over = applying_steps(done);
  if (passed_over.size() != step_lines(done).size()) return false;
  auto first_base = passed_over.empty() ? read_state_line(*state, "onto") : passed_over.back().commit;
  if (!first_base) return false;
  auto base = commit_named(folder, *first_base, git);
  auto start = commit_named(folder, *started_at, git);
  auto head = commit_named(folder, "HEAD", git);
  return base && start && head && *head == *start && *head != *base;
}

Result<StepCheck> restore_unapplied_step(std::string_view folder, GitRunner& git) {
  // An abort Git began and never finished has already put the start's files in place: nothing
  // but the abort may follow.
  if (abort_begun(folder, git))
    return StepCheck{UnappliedStep::Interrupted,
                     "Git empezó a abortar el rebase y se detuvo sin terminarlo; abórtalo de nuevo para volver al "
                     "estado anterior."};
  if (first_checkout_unfinished(folder, git))
    return StepCheck{UnappliedStep::Interrupted,
                     "Git empezó a preparar el rebase y se detuvo antes de aplicar ningún paso; aborta el rebase para "
                     "volver al estado anterior."};
  auto checked = restore_steps(folder, git);
  if (!checked || checked.value().found == UnappliedStep::Interrupted) return checked;
  // The squash or fixup now first in the todo list (put back by Git after a refusal, or above)
  // may already be counted in the chain's message: its next run would add its message again.
  if (auto uncounted = uncount_unapplied_chain_step(folder, git); !uncounted) return uncounted.err();
  return checked;
}

std::optional<HalfAppliedStep> half_applied_step(std::string_view folder, GitRunner& git) {
  auto last = last_done_step(folder, git);
  if (!last || judge_last_done(folder, *last, git) != UnappliedStep::Interrupted) return std::nullopt;
  return HalfAppliedStep{std::move(last->commit), step_label(last->step)};
}

Status reword_left_step(std::string_view folder, const EnvPairs& editor, GitRunner& git) {
  // Git's pick of the step leaves CHERRY_PICK_HEAD for its own amend, which refuses otherwise;
  // Git removes it itself once the commit is made.
  if (commit_named(folder, "CHERRY_PICK_HEAD", git))
    if (auto removed = run_git(git, folder, {"update-ref", "-d", "CHERRY_PICK_HEAD"}); !removed) return removed.err();
  // Only the message changes: Git amends right after it made the commit, with nothing else staged,
  // so work the user staged since the crash stays staged rather than going into the step.
  auto amended =
      run_git(git, GitCall{std::string(folder), {"commit", "--amend", "--only", "--edit", "--allow-empty"}, editor});
  if (!amended) return amended.err();
  return ok_status();
}

}  // namespace tw::git::rebases
