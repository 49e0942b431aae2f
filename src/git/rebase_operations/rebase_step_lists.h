// The lines of Git's step lists of a rebase (the todo list, the done list and the copy of the
// list Git accepted at the start), read as Git writes them, and the marks of a stop that Git
// clears once it takes the next step: what the checks of steps a killed Git left behind share.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/runner.h"

namespace tw::git::rebases {

// One line of a list that names a commit to apply (pick, reword, edit, squash, fixup).
struct ListedStep {
  std::string line;     // as written, trimmed, without its line break
  std::string command;  // as written ("pick", "p", ...)
  std::string commit;   // the commit as written (full or abbreviated)
  std::string subject;  // what follows it
};

// The step `line` names; none for a blank line, a comment or a command applying no commit.
std::optional<ListedStep> parse_step(std::string_view line);

// Whether `line` is a step of a list rather than a blank line or a comment. Git starts its
// comment lines with the comment character of the run that wrote the list (core.commentChar,
// "auto" included, and the control character of the application's own interactive runs), which
// may differ from run to run; every step starts with its command's name, so a line whose first
// character past the indentation is not a letter is a comment, whoever wrote it.
bool is_step_line(std::string_view line);

// The lines of a list that are steps (neither blank nor comments), each as written.
std::vector<std::string_view> step_lines(std::string_view text);

// The steps of a list that apply a commit, in order.
std::vector<ListedStep> applying_steps(std::string_view text);

// Whether `listed`, a commit as a list writes it (full or abbreviated), names the full hash
// `full`.
bool names_commit(std::string_view listed, std::string_view full);

// How the user reads a step: "pick 1a2b3c4 Its subject".
std::string step_label(const ListedStep& step);

// The lines, each ended by a line break.
std::string joined_lines(const std::vector<std::string_view>& lines);

// Whether the index and the work tree of `folder` are still HEAD's.
bool index_and_tree_are_head(std::string_view folder, GitRunner& git);

// What Git removes right after it takes the next step: the marks of the previous stop.
void clear_previous_stop(std::string_view folder, const std::string& state, GitRunner& git);

}  // namespace tw::git::rebases
