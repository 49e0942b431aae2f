#include "terminal/protocol.h"

#include "core/text.h"
#include "platform/shell_processes.h"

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

// What every marker of the session's commands begins with, up to the sequence number.
std::string marker_prefix(std::string_view session_id, std::string_view token) {
  std::string prefix = "__MOSSLANTERN_";
  prefix.append(session_id).append("_").append(token).append("_");
  return prefix;
}

// "NAME=false ...; export NAME ...", one line.
std::string no_editor_lines() {
  std::string set, exported;
  for (std::string_view name : kNoEditorVariables) {
    set.append(name).append("=").append(kNoEditorProgram).append(" ");
    exported.append(" ").append(name);
  }
  set.pop_back();
  return set + "; export" + exported + "\n";
}

}  // namespace

CommandMarkers command_markers(std::string_view session_id, std::string_view token, std::uint64_t sequence) {
  std::string base = marker_prefix(session_id, token) + std::to_string(sequence);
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

std::string posix_definitions(std::string_view session_id, std::string_view token) {
  const std::string end(kEndFunction), run(kRunFunction), idle(kIdleFlag), stopped(kStoppedFlag), leave(kLeaveFlag),
      stop(kStopAction), now(kStopNowAction), after(kStopAfterProgramAction);
  // `stopped` takes `status` while a command runs and keeps its value otherwise, in the same
  // assignment that ends the running: a trap that bash runs inside another (a second signal
  // came while the first one's trap ran) finds the command already ending and changes nothing.
  const auto take = [&](const std::string& status) {
    return stopped + "=${" + idle + "-" + status + "}${" + idle + "+$" + stopped + "} ";
  };
  // The trap action held in `variable` for `signal`: it ends the command with `status` when
  // one runs, sets itself again (bash would otherwise miss the next interrupt of a loop of
  // built-ins once an interrupted child was waited for), and then leaves kRunFunction; only the
  // trap that ended the command leaves it, and never between commands. No `if` here nor in
  // kEndFunction: a trap that dash runs between a condition and its test leaves its own status
  // for the test to read.
  const auto action = [&](const std::string& variable, std::string_view signal, const std::string& status) {
    return take(status) + leave + "=${" + idle + "-1}${" + idle + "+$" + leave + "} " + idle + "=; trap \"$" +
           variable + "\" " + std::string(signal) + "; case $" + leave + " in 1) " + leave + "=; return \"$" + stopped +
           "\";; esac";
  };
  // The status once the program has ended, the program's own. A `wait` built-in the stop's
  // signal broke into ends with that signal's status instead (no program ended: the command
  // waited for its own background jobs), and is answered as the interrupt it was. In the same
  // assignment as the rest of `take`: nothing may run between reading `$?` and taking it.
  const std::string own = std::to_string(128 + kStopAfterProgramSignal);
  const std::string after_status = "$(($?==" + own + "?130:$?))";
  // Nothing the shell starts keeps the script pipe open: a shell that has gone then shows at
  // the next write.
  return "exec " + std::to_string(platform::kShellScriptFd) + "<&-\n" +
         // No terminal to edit in: Git's own message says the editor failed, at once.
         no_editor_lines() + idle + "=\n" + end + "() { set -- \"$1\" \"${" + stopped + ":-$2}\"; " + stopped +
         "=; set -- " + shell_quote(marker_prefix(session_id, token)) +
         "\"$1\" \"$2\"; printf '%s_STATUS__%s__%s_END____%s_CWD__%s__\\n' \"$1\" \"$2\" \"$1\" \"$1\" \"$PWD\"; }\n" +
         run + "() { trap \"$" + now + "\" USR1; trap \"$" + after + "\" USR2; unset " + idle + "; eval \"$" +
         std::string(kCommandVariable) + "\"; " + take("$?") + idle + "=; return \"$" + stopped + "\"; }\n" + stop +
         "=" + shell_quote(action(stop, "INT", "130")) + "\n" + now + "=" + shell_quote(action(now, "USR1", "130")) +
         "\n" + after + "=" + shell_quote(action(after, "USR2", after_status)) + "\n" + "trap \"$" + stop + "\" INT\n";
}

std::string posix_wrapper(std::string_view command, std::uint64_t sequence) {
  return std::string(kCommandVariable) + "=" + shell_quote(command) + "; " + std::string(kRunFunction) + "; " +
         std::string(kEndFunction) + " " + std::to_string(sequence) + " $?\n";
}

std::optional<std::int32_t> status_in(std::string_view collected, const CommandMarkers& markers) {
  std::size_t begin = collected.find(markers.status);
  if (begin == std::string_view::npos) return std::nullopt;
  std::size_t from = begin + markers.status.size();
  std::size_t close = collected.find(kClose, from);
  if (close == std::string_view::npos) return std::nullopt;
  return parse_i32(trim_view(collected.substr(from, close - from)));
}

bool markers_complete(std::string_view collected, const CommandMarkers& markers) {
  if (!marker_line(collected, markers.end)) return false;
  std::size_t cwd = collected.find(markers.cwd);
  return cwd != std::string_view::npos && collected.find('\n', cwd + markers.cwd.size()) != std::string_view::npos;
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
