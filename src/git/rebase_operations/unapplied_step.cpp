#include "git/rebase_operations/unapplied_step.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/text.h"
#include "git/rebase_operations/rebase_state_files.h"
#include "platform/local_files.h"

namespace tw::git::rebases {
namespace {

// One line of a todo or done list that names a commit to apply.
struct ListedStep {
  std::string line;     // as written, without its line break
  std::string command;  // as written ("pick", "p", ...)
  std::string commit;   // the commit as written (full or abbreviated)
  std::string subject;  // what follows it
};

constexpr std::array<std::string_view, 10> kApplyingCommands = {"pick", "p",      "reword", "r",     "edit",
                                                                "e",    "squash", "s",      "fixup", "f"};

std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size() && words.size() < 3) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

std::optional<ListedStep> parse_step(std::string_view line) {
  std::string_view step = trim_view(line);
  std::vector<std::string_view> words = words_of(step);
  if (words.size() < 2) return std::nullopt;
  if (std::find(kApplyingCommands.begin(), kApplyingCommands.end(), words[0]) == kApplyingCommands.end())
    return std::nullopt;
  std::size_t commit_at = 1;
  // "fixup -C <commit>" and "fixup -c <commit>" take the fixup's message.
  if ((words[0] == "fixup" || words[0] == "f") && (words[1] == "-C" || words[1] == "-c")) {
    if (words.size() < 3) return std::nullopt;
    commit_at = 2;
  }
  ListedStep out;
  out.line = std::string(step);
  out.command = std::string(words[0]);
  out.commit = std::string(words[commit_at]);
  const std::size_t after = step.find(words[commit_at], words[commit_at].data() - step.data()) + out.commit.size();
  out.subject = std::string(trim_view(step.substr(after)));
  return out;
}

// The lines of a list that are steps (neither blank nor comments), each as written.
std::vector<std::string_view> step_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::string_view line : split_lines(text)) {
    std::string_view step = trim_view(line);
    if (!step.empty() && step.front() != '#') lines.push_back(line);
  }
  return lines;
}

bool lists_commit(const std::optional<std::string>& list, const std::string& commit) {
  if (!list) return false;
  for (std::string_view line : split_lines(*list))
    if (trim_view(line).substr(0, commit.size()) == commit) return true;
  return false;
}

// Git stopped on the step: its stop files or REBASE_HEAD name it.
bool stopped_on(std::string_view folder, const std::string& state, const std::string& commit, GitRunner& git) {
  if (auto stopped = read_state_line(state, "stopped-sha"); stopped && commit.starts_with(*stopped)) return true;
  return commit_named(folder, "REBASE_HEAD", git) == commit;
}

bool index_and_tree_are_head(std::string_view folder, GitRunner& git) {
  return git_succeeds(git, folder, {"diff-index", "--cached", "--quiet", "HEAD", "--"}) &&
         git_succeeds(git, folder, {"diff-files", "--quiet"});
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

bool is_reword(const ListedStep& step) { return step.command == "reword" || step.command == "r"; }

// HEAD still carries the message of `commit` as it was before the rebase.
bool head_has_message_of(std::string_view folder, const std::string& commit, GitRunner& git) {
  auto head = run_git(git, folder, {"show", "-s", "--format=%B", "HEAD"});
  auto original = run_git(git, folder, {"show", "-s", "--format=%B", commit});
  return head && original && head.value() == original.value();
}

std::string joined(const std::vector<std::string_view>& lines) {
  std::string text;
  for (std::string_view line : lines) {
    text.append(line);
    text.push_back('\n');
  }
  return text;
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
    std::string_view line = trim_view(lines[i]);
    if (line.empty() || line.front() == '#') continue;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  if (auto written = platform::replace_file_atomically(state + "/done", joined(lines)); !written)
    return Err(ErrKind::Io, "No se pudo devolver el paso a la lista del rebase: " + written.error());
  return ok_status();
}

// What Git removes right after moving a step to the done list: the marks of the previous stop.
void clear_previous_stop(std::string_view folder, const std::string& state, GitRunner& git) {
  for (const char* name : {"message", "stopped-sha", "amend"}) (void)::unlink((state + "/" + name).c_str());
  if (commit_named(folder, "REBASE_HEAD", git)) (void)run_git(git, folder, {"update-ref", "-d", "REBASE_HEAD"});
}

std::string step_label(const ListedStep& step) {
  std::string label = step.command + " " + step.commit.substr(0, 7);
  if (!step.subject.empty()) label += " " + step.subject;
  return label;
}

}  // namespace

Result<StepCheck> restore_unapplied_step(std::string_view folder, GitRunner& git) {
  const StepCheck none;
  auto state = rebase_merge_folder(folder, git);
  if (!state) return none;
  auto done = read_state_file(*state, "done");
  if (!done || !is_valid_utf8(*done)) return none;
  std::vector<std::string_view> done_steps = step_lines(*done);
  if (done_steps.empty()) return none;
  auto step = parse_step(done_steps.back());
  if (!step) return none;
  auto commit = commit_named(folder, step->commit, git);
  if (!commit) return none;
  const std::string todo = read_state_file(*state, "git-rebase-todo").value_or("");
  if (!is_valid_utf8(todo)) return none;
  std::vector<std::string_view> todo_steps = step_lines(todo);
  const bool already_in_todo = !todo_steps.empty() && trim_view(todo_steps.front()) == step->line;

  if (!already_in_todo) {
    if (stopped_on(folder, *state, *commit, git)) return none;
    if (lists_commit(read_state_file(*state, "rewritten-list"), *commit) ||
        lists_commit(read_state_file(*state, "rewritten-pending"), *commit))
      return none;
    if (change_in_head(folder, *commit, git)) {
      if (is_reword(*step) && head_has_message_of(folder, *commit, git))
        return StepCheck{
            UnappliedStep::Unreworded,
            fmt::format("Git aplicó el paso «{}» pero se detuvo antes de cambiar su mensaje.", step_label(*step))};
      return none;
    }
    if (!index_and_tree_are_head(folder, git))
      return StepCheck{UnappliedStep::Interrupted,
                       fmt::format("Git empezó a aplicar el paso «{}» y se detuvo sin terminarlo; aborta el "
                                   "rebase para volver al estado anterior.",
                                   step_label(*step))};
  }
  if (auto moved = move_back(*state, *done, todo, *step, already_in_todo); !moved) return moved.err();
  clear_previous_stop(folder, *state, git);
  return StepCheck{UnappliedStep::PutBack,
                   fmt::format("Git había marcado el paso «{}» como hecho sin llegar a aplicarlo; se devolvió a la "
                               "lista del rebase y se aplicará al continuar.",
                               step_label(*step))};
}

Status reword_left_step(std::string_view folder, const EnvPairs& editor, GitRunner& git) {
  // Git's pick of the step leaves CHERRY_PICK_HEAD for its own amend, which refuses otherwise;
  // Git removes it itself once the commit is made.
  if (commit_named(folder, "CHERRY_PICK_HEAD", git))
    if (auto removed = run_git(git, folder, {"update-ref", "-d", "CHERRY_PICK_HEAD"}); !removed) return removed.err();
  auto amended = run_git(git, GitCall{std::string(folder), {"commit", "--amend", "--edit", "--allow-empty"}, editor});
  if (!amended) return amended.err();
  return ok_status();
}

}  // namespace tw::git::rebases
