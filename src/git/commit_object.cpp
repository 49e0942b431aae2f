/*
 * Reads one raw commit through `git cat-file commit` and splits it at the first blank line into
 * headers and message.
 */
#include "git/commit_object.h"

#include "core/text.h"

namespace tw::git {

std::optional<CommitObject> read_commit_object(std::string_view root, const std::string& commit, GitRunner& git) {
  auto object = run_git(git, root, {"cat-file", "commit", commit});
  if (!object) return std::nullopt;
  const std::string& text = object.value();
  const std::size_t end = text.find("\n\n");
  if (end == std::string::npos) return std::nullopt;
  CommitObject read;
  for (std::string_view header : split(std::string_view(text).substr(0, end), '\n')) {
    // Git indents the continuation lines of a multi-line header by a space, so signature text
    // cannot match here.
    if (header.starts_with("parent ")) read.parents.emplace_back(header.substr(7));
    if (header.starts_with("encoding ")) read.names_encoding = true;
  }
  read.message = text.substr(end + 2);
  return read;
}

}  // namespace tw::git
