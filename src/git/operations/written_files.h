// Whether a file of a work tree is exactly what Git writes there for an entry of a tree: the
// proof a way out of an operation asks before it counts a file as Git's rather than the user's,
// and the raw reads of what Git wrote that it is held against.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/runner.h"

namespace tw::git::operations {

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

// Git's standard output of a reading run as it wrote it (paths as the file system names them);
// none when the run failed.
std::optional<std::string> raw_output(std::string_view folder, GitArgs args, GitRunner& git);

// By path, the entries Git wrote there from one tree or more.
using WrittenEntries = std::map<std::string, std::vector<TreeEntry>>;

// Every path a raw diff (`args`, with `-z --raw --no-abbrev`) lists, with the entry of its side
// `side` (0 before, 1 after) added when that side holds one; false when Git could not tell.
bool note_diff_entries(std::string_view folder, GitArgs args, std::size_t side, WrittenEntries& written,
                       GitRunner& git);

// Whether Git's index at `folder` holds the conflicts of the step or merge Git stopped on: then
// AUTO_MERGE is the merge Git made for it, written just before the index.
bool stopped_on_conflicts(std::string_view folder, GitRunner& git);

// The staged entries (stage 0, no submodule) of the index at `folder` where it differs from
// HEAD, by path; false when Git could not tell.
bool staged_entries(std::string_view folder, std::map<std::string, TreeEntry>& staged, GitRunner& git);

// Writes `entry`, staged at `path` of the work tree `folder`, as Git would put it into the work
// tree, at the new path `to` (its folders made), flushed to disk; 0, or the error number with
// nothing left at `to` (EEXIST when something is there).
int write_entry_file(std::string_view folder, const std::string& path, const TreeEntry& entry, const std::string& to,
                     GitRunner& git);

// Whether the file at `file` (anywhere) is what write_entry_file writes for `entry` staged at
// `path` of the work tree `folder`.
bool entry_file_holds(std::string_view folder, const std::string& path, const TreeEntry& entry, const std::string& file,
                      GitRunner& git);

}  // namespace tw::git::operations
