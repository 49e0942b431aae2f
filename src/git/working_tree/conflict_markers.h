// Conflict markers left in a file, found the way Git writes them: "<<<<<<< ours", an optional
// "||||||| base" (diff3 and zdiff3 styles), "=======" and ">>>>>>> theirs", each marker a run
// of seven characters at the start of a line, followed by a space or the line's end ("=======" by
// the line's end only). A `conflict-marker-size` attribute makes the runs longer: a longer run
// counts when it opens a block whose separator and closing runs have its length. This is the
// one rule every way of marking a conflicted file resolved is held to.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::git {

// One block of markers, by 1-based line numbers; no end when the block never closes.
struct MarkerBlock {
  std::size_t start = 0;
  std::optional<std::size_t> end;
  bool operator==(const MarkerBlock&) const = default;
};

// The blocks of conflict markers in `text`, in order. A block runs from its opening line to its
// closing line; a closing or base marker of the default size outside any block counts as a
// block of its own line, so a half-removed block is still found. A lone "=======" outside a
// block is not a marker (headings in some text formats are written that way).
std::vector<MarkerBlock> find_conflict_markers(std::string_view text);

// Where the blocks are, for the user: "línea 4", "líneas 3-9", "desde la línea 12", the first
// few joined ("…, … y …"), then how many more.
std::string describe_marker_blocks(const std::vector<MarkerBlock>& blocks);

// "«a.txt» todavía contiene un bloque de marcadores de conflicto (líneas 2-6)." for a file with
// at least one block.
std::string left_markers_sentence(std::string_view path, const std::vector<MarkerBlock>& blocks);

}  // namespace tw::git
