#include "git/operations/operation_stop.h"

#include "core/text.h"
#include "git/operations/refused_operations.h"

namespace tw::git::operations {
namespace {

// What rerere writes for each path it staged (Git runs with LC_ALL=C.UTF-8). Without
// `rerere.autoUpdate` it writes "Resolved '…'" instead and leaves the path unmerged, which is
// then a conflict like any other.
constexpr std::string_view kStagedStart = "Staged '";
constexpr std::string_view kStagedEnd = "' using previous resolution.";

bool is_rerere_staged(std::string_view line) {
  return line.size() > kStagedStart.size() + kStagedEnd.size() && line.starts_with(kStagedStart) &&
         line.ends_with(kStagedEnd);
}

}  // namespace

std::string rerere_staged_lines(std::string_view standard_error) {
  std::string lines;
  const std::string text = decode_utf8_lossy(standard_error);
  for (std::string_view line : split_lines(text)) {
    if (!is_rerere_staged(line)) continue;
    if (!lines.empty()) lines += '\n';
    lines += line;
  }
  return lines;
}

StopKind stop_kind(std::string_view folder, const Err& failure, GitRunner& git) {
  if (holds_conflicts(folder, git)) return StopKind::Conflicts;
  if (!rerere_staged_lines(failure.git_stderr).empty()) return StopKind::ResolvedByRerere;
  return StopKind::Refused;
}

}  // namespace tw::git::operations
