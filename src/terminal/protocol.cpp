#include "terminal/protocol.h"

#include "core/text.h"

namespace tw::terminal {
namespace {

constexpr std::string_view kClose = "__";

// The marker's line in `text`: from the marker through its closing "__" and the line end
// after it (when there is one); none when the marker or its close is missing.
std::optional<std::pair<std::size_t, std::size_t>> marker_line(std::string_view text, std::string_view marker) {
  std::size_t begin = text.find(marker);
  if (begin == std::string_view::npos) return std::nullopt;
  std::size_t close = text.find(kClose, begin + marker.size());
  if (close == std::string_view::npos) return std::nullopt;
  std::size_t end = close + kClose.size();
  if (end < text.size() && text[end] == '\n') ++end;
  return std::make_pair(begin, end);
}

}  // namespace

CommandMarkers command_markers(std::string_view session_id, std::string_view token, std::uint64_t sequence) {
  std::string base = "__MOSSLANTERN_";
  base.append(session_id).append("_").append(token).append("_").append(std::to_string(sequence));
  return {base + "_CWD__", base + "_STATUS__", base + "_END__", base};
}

std::string shell_quote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += "'";
  return out;
}

std::string posix_wrapper(std::string_view command, const CommandMarkers& markers) {
  // One line, so that the shell reads few bytes per command: "$?" is expanded after "$PWD"
  // and still holds the status of the eval.
  const std::string base = shell_quote(markers.base);
  return "eval " + shell_quote(command) + " </dev/null; printf '%s_CWD__%s__\\n%s_STATUS__%s__\\n' " + base +
         " \"$PWD\" " + base + " \"$?\"; printf '%s_END____\\n' " + base + " >&2\n";
}

std::optional<std::int32_t> status_in(std::string_view collected, const CommandMarkers& markers) {
  std::size_t begin = collected.find(markers.status);
  if (begin == std::string_view::npos) return std::nullopt;
  std::size_t from = begin + markers.status.size();
  std::size_t close = collected.find(kClose, from);
  if (close == std::string_view::npos) return std::nullopt;
  return parse_i32(trim_view(collected.substr(from, close - from)));
}

bool end_seen(std::string_view collected, const CommandMarkers& markers) {
  return marker_line(collected, markers.end).has_value();
}

void extract_output(std::string collected, const CommandMarkers& markers, TerminalCommandResult& result) {
  if (auto end = marker_line(collected, markers.end)) collected.erase(end->first, end->second - end->first);
  if (auto status = marker_line(collected, markers.status))
    collected.erase(status->first, status->second - status->first);
  result.cwd.reset();
  std::size_t begin = collected.find(markers.cwd);
  if (begin != std::string::npos) {
    std::size_t from = begin + markers.cwd.size();
    std::size_t close = collected.find(kClose, from);
    if (close != std::string::npos) {
      result.cwd = trim(std::string_view(collected).substr(from, close - from));
      collected.erase(begin, close + kClose.size() - begin);
    }
  }
  result.output = std::move(collected);
}

}  // namespace tw::terminal
