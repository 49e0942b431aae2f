/*
 * Reads the text of a rebase's step lists and tests or clears the traces of a stop. A list is
 * split into lines, is_step_line drops blanks and comments, and parse_step turns what remains into
 * the steps that apply a commit. The two filters differ on purpose-built lines: "exec make" is a
 * step line, yet it gives no ListedStep.
 */
#include "git/rebase_operations/rebase_step_lists.h"

#include <unistd.h>

#include <algorithm>
#include <array>

#include "core/text.h"
#include "git/rebase_operations/rebase_state_files.h"

namespace tw::git::rebases {
namespace {

// Full words and their one-letter forms. Commands such as "drop", "exec" or "break" are left out
// because they apply no commit.
constexpr std::array<std::string_view, 10> kApplyingCommands = {"pick", "p",      "reword", "r",     "edit",
                                                                "e",    "squash", "s",      "fixup", "f"};

std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  // Three words are enough for the longest form read here, "fixup -C <commit>"; the subject is cut
  // from the line itself, so its inner spacing survives.
  while (at < line.size() && words.size() < 3) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    // Blanks at the end of the line leave an empty word, which is not added.
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace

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
  // The words are views into `step`, so the pointer difference is the commit's offset, and
  // searching from there cannot hit the same text earlier in the line. In "pick 1a2b3c4 Its
  // subject" the commit starts at 5 and is 7 long, so the subject is taken from 12. A line that
  // ends with its commit gives an empty subject.
  const std::size_t after = step.find(words[commit_at], words[commit_at].data() - step.data()) + out.commit.size();
  out.subject = std::string(trim_view(step.substr(after)));
  return out;
}

bool is_step_line(std::string_view line) {
  std::string_view step = trim_view(line);
  if (step.empty()) return false;
  const char first = step.front();
  return (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
}

// The result holds views, not copies, so the list's text must outlive it; applying_steps copies
// what it keeps.
std::vector<std::string_view> step_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::string_view line : split_lines(text))
    if (is_step_line(line)) lines.push_back(line);
  return lines;
}

std::vector<ListedStep> applying_steps(std::string_view text) {
  std::vector<ListedStep> steps;
  for (std::string_view line : step_lines(text))
    if (auto step = parse_step(line)) steps.push_back(std::move(*step));
  return steps;
}

bool names_commit(std::string_view listed, std::string_view full) {
  // Git abbreviates to seven digits at least; a shorter word names nothing for sure.
  if (listed.size() < 7 || listed.size() > full.size()) return false;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    // Only the listed side is folded to lower case, so `full` must already be lower case:
    // "1A2B3C4" names a hash starting "1a2b3c4".
    const char a = listed[i] >= 'A' && listed[i] <= 'F' ? static_cast<char>(listed[i] - 'A' + 'a') : listed[i];
    if (a != full[i]) return false;
  }
  return true;
}

std::string step_label(const ListedStep& step) {
  std::string label = step.command + " " + step.commit.substr(0, 7);
  if (!step.subject.empty()) label += " " + step.subject;
  return label;
}

std::string joined_lines(const std::vector<std::string_view>& lines) {
  std::string text;
  for (std::string_view line : lines) {
    text.append(line);
    text.push_back('\n');
  }
  return text;
}

bool index_and_tree_are_head(std::string_view folder, GitRunner& git) {
  // The first command compares the index with HEAD and the second the work tree with the index, so
  // both must pass for all three to agree. Untracked files are not noticed by either.
  return git_succeeds(git, folder, {"diff-index", "--cached", "--quiet", "HEAD", "--"}) &&
         git_succeeds(git, folder, {"diff-files", "--quiet"});
}

void clear_previous_stop(std::string_view folder, const std::string& state, GitRunner& git) {
  for (const char* name : {"message", "stopped-sha", "amend"}) (void)::unlink((state + "/" + name).c_str());
  // REBASE_HEAD is a ref, so it is deleted through Git, and only when it resolves. Failures are
  // ignored here, as with the files above.
  if (commit_named(folder, "REBASE_HEAD", git)) (void)run_git(git, folder, {"update-ref", "-d", "REBASE_HEAD"});
}

}  // namespace tw::git::rebases
