/*
 * Walks the patch line by line in two phases: header lines up to the first "@@", then hunk lines,
 * judged by how they begin. Header names are compared with the names the caller allows rather than
 * extracted and interpreted, which avoids guessing where a name with spaces ends. The first line
 * that does not fit ends the walk, and all refusals share one message.
 */
#include "git/working_tree/patch_paths.h"

#include <vector>

#include "core/text.h"
#include "git/quoted_path.h"

namespace tw::git {
namespace {

// A name as Git writes it: either the bytes themselves or a C-quoted string.
bool names(std::string_view written, std::string_view expected) {
  if (written == expected) return true;
  // The size test keeps a single quote character from counting as both the opening and the closing
  // one.
  return written.size() >= 2 && written.front() == '"' && written.back() == '"' &&
         unquote_git_path(written) == expected;
}

// "--- " and "+++ " lines end the name with a TAB when it holds a space.
std::string_view without_tab(std::string_view name) {
  if (!name.empty() && name.back() == '\t') name.remove_suffix(1);
  return name;
}

// The names a header may carry. With `old` set, the old side may be either path; the new side is
// `file` alone.
struct Allowed {
  std::string file;
  std::optional<std::string> old;
  bool old_side(std::string_view written, std::string_view prefix) const {
    if (names(written, std::string(prefix) + file)) return true;
    return old && names(written, std::string(prefix) + *old);
  }
  // "a/<old side> b/<file>", split at whichever space makes both halves match.
  bool git_header(std::string_view rest) const {
    // For "a b.txt" the text is "a/a b.txt b/a b.txt": the space at 3 leaves "a/a", which fails,
    // and the one at 9 makes both halves match.
    for (std::size_t space = rest.find(' '); space != std::string_view::npos; space = rest.find(' ', space + 1))
      if (old_side(rest.substr(0, space), "a/") && names(rest.substr(space + 1), "b/" + file)) return true;
    return false;
  }
};

// Sets `rest` only on a match, so header_line_fits can try several prefixes with one variable.
bool after(std::string_view line, std::string_view prefix, std::string_view& rest) {
  if (!starts_with(line, prefix)) return false;
  rest = line.substr(prefix.size());
  return true;
}

// Header lines that carry no name.
bool nameless_header(std::string_view line) {
  for (std::string_view prefix : {"index ", "old mode ", "new mode ", "deleted file mode ", "new file mode ",
                                  "similarity index ", "dissimilarity index "})
    if (starts_with(line, prefix)) return true;
  return false;
}

bool header_line_fits(std::string_view line, const Allowed& allowed, int& git_headers) {
  std::string_view rest;
  // Counted before the names are compared, so a second "diff --git" line is refused even if it
  // repeats the right names.
  if (after(line, "diff --git ", rest)) return ++git_headers == 1 && allowed.git_header(rest);
  // "/dev/null" is the side that does not exist when a file is added or deleted.
  if (after(line, "--- ", rest)) return without_tab(rest) == "/dev/null" || allowed.old_side(without_tab(rest), "a/");
  if (after(line, "+++ ", rest))
    return without_tab(rest) == "/dev/null" || names(without_tab(rest), "b/" + allowed.file);
  if (after(line, "rename from ", rest)) return allowed.old && names(rest, *allowed.old);
  if (after(line, "rename to ", rest)) return allowed.old && names(rest, allowed.file);
  return nameless_header(line);
}

bool hunk_line(std::string_view line) {
  // An empty line is a blank context line that lost its leading space.
  if (line.empty()) return true;
  char first = line.front();
  // A "diff --git" line after the first hunk begins with 'd' and is refused here.
  return first == ' ' || first == '+' || first == '-' || first == '\\' || starts_with(line, "@@");
}

}  // namespace

Status check_patch_paths(std::string_view patch, const std::string& file_path,
                         const std::optional<std::string>& old_path) {
  const std::string refused = "El patch no corresponde al archivo «" + file_path + "».";
  Allowed allowed{file_path, old_path};
  bool in_hunks = false;
  int git_headers = 0;
  std::vector<std::string_view> lines = split(patch, '\n');
  if (!lines.empty() && lines.back().empty()) lines.pop_back();  // the final line break
  for (std::string_view line : lines) {
    if (!in_hunks && starts_with(line, "@@")) in_hunks = true;
    if (in_hunks) {
      if (!hunk_line(line)) return Err(ErrKind::Validation, refused);
    } else if (!header_line_fits(line, allowed, git_headers)) {
      return Err(ErrKind::Validation, refused);
    }
  }
  // Catches an empty patch, and one with only "---" and "+++" lines, where the count stays 0.
  if (git_headers != 1) return Err(ErrKind::Validation, refused);
  return ok_status();
}

}  // namespace tw::git
