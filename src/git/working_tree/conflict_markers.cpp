/*
 * Scans text line by line for Git's conflict markers and words the findings for the user.
 * marker_of() classifies a single line, find_conflict_markers() pairs those lines while tracking
 * one open block at a time, and the text functions turn the resulting list into Spanish phrases.
 * An open block can be recorded when its closing line comes, when another opening line interrupts
 * it, or when the text ends.
 */
#include "git/working_tree/conflict_markers.h"

namespace tw::git {
namespace {

constexpr std::size_t kDefaultSize = 7;
constexpr std::size_t kShownBlocks = 5;

struct MarkerLine {
  char kind = 0;
  std::size_t size = 0;
  std::size_t line = 0;
};

// The open block: its opening marker and whether its separator came; `active` is false
// outside any block.
struct OpenBlock {
  bool active = false;
  MarkerLine marker;
  bool separated = false;
};

// The marker a line holds, if any (a CR before the line end belongs to the line end).
std::optional<MarkerLine> marker_of(std::string_view text, std::size_t line) {
  if (text.empty()) return std::nullopt;
  const char kind = text[0];
  if (kind != '<' && kind != '|' && kind != '=' && kind != '>') return std::nullopt;
  std::size_t size = 0;
  while (size < text.size() && text[size] == kind) ++size;
  if (size < kDefaultSize) return std::nullopt;
  std::string_view rest = text.substr(size);
  const bool ends = rest.empty() || rest == "\r";
  // A separator must end the line, while the other three kinds may also be followed by a space:
  // "=======\r" counts, "======= x" and "<<<<<<<x" do not.
  if (kind == '=' ? !ends : !ends && rest[0] != ' ') return std::nullopt;
  return MarkerLine{kind, size, line};
}

std::string block_text(const MarkerBlock& block) {
  if (!block.end) return "desde la línea " + std::to_string(block.start);
  if (*block.end == block.start) return "línea " + std::to_string(block.start);
  return "líneas " + std::to_string(block.start) + "-" + std::to_string(*block.end);
}

}  // namespace

std::vector<MarkerBlock> find_conflict_markers(std::string_view text) {
  std::vector<MarkerBlock> blocks;
  OpenBlock open;
  // A longer run that never closes is taken for text, not for markers.
  auto close_unfinished = [&blocks](const OpenBlock& block) {
    if (block.active && block.marker.size == kDefaultSize) blocks.push_back({block.marker.line, std::nullopt});
  };
  std::size_t line = 0;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t to = text.find('\n', from);
    if (to == std::string_view::npos) to = text.size();
    ++line;
    std::optional<MarkerLine> marker = marker_of(text.substr(from, to - from), line);
    from = to + 1;
    if (!marker) continue;
    if (marker->kind == '<') {
      close_unfinished(open);
      open = OpenBlock{true, *marker, false};
    } else if (open.active && marker->size == open.marker.size) {
      if (marker->kind == '=') open.separated = true;
      if (marker->kind == '>') {
        if (open.separated || marker->size == kDefaultSize) blocks.push_back({open.marker.line, marker->line});
        open = OpenBlock{};
      }
    } else if (marker->size == kDefaultSize && marker->kind != '=') {
      blocks.push_back({marker->line, marker->line});
    }
  }
  close_unfinished(open);
  return blocks;
}

std::string describe_marker_blocks(const std::vector<MarkerBlock>& blocks) {
  std::vector<std::string> shown;
  for (std::size_t index = 0; index < blocks.size() && index < kShownBlocks; ++index)
    shown.push_back(block_text(blocks[index]));
  // Six blocks give five phrases and then "1 bloque más", which is joined as the last phrase,
  // after " y ".
  const std::size_t more = blocks.size() - shown.size();
  if (more > 0) shown.push_back(more == 1 ? "1 bloque más" : std::to_string(more) + " bloques más");
  if (shown.empty()) return "";
  std::string out = shown.front();
  for (std::size_t index = 1; index < shown.size(); ++index)
    out += (index + 1 == shown.size() ? " y " : ", ") + shown[index];
  return out;
}

std::string left_markers_sentence(std::string_view path, const std::vector<MarkerBlock>& blocks) {
  const std::string count = blocks.size() == 1 ? "un bloque" : std::to_string(blocks.size()) + " bloques";
  return "«" + std::string(path) + "» todavía contiene " + count + " de marcadores de conflicto (" +
         describe_marker_blocks(blocks) + ").";
}

}  // namespace tw::git
