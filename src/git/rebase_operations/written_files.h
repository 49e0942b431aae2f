// Whether a file of a work tree is exactly what Git writes there for an entry of a tree: the
// proof a way out of a rebase asks before it counts a file as Git's rather than the user's.
#pragma once

#include <string>
#include <string_view>

#include "git/runner.h"

namespace tw::git::rebases {

// An entry of a tree or of a commit's change: its mode ("100644", "100755", "120000" for a
// link, "160000" for a submodule) and its object.
struct TreeEntry {
  std::string mode;
  std::string blob;
};

// Whether every folder from `folder` down to the one holding `path` is a folder, not a link
// (and no part of `path` is empty, "." or ".."): the path lies inside the work tree.
bool no_link_on_the_way(std::string_view folder, const std::string& path);

// Whether what lies at `path` in the work tree `folder` is what Git writes there for `entry`:
// for a file, a regular file (not through a link) with the entry's executable bit and, byte
// for byte, the blob as Git puts it into the work tree (its end-of-line and smudge filters
// applied); for a link, a link to the blob's text, or a regular file holding that text where Git
// writes links as files. The file is compared as it is read, whatever its length. Never for a
// submodule's entry.
bool holds_entry(std::string_view folder, const std::string& path, const TreeEntry& entry, GitRunner& git);

}  // namespace tw::git::rebases
