/*
 * Turns a finished command's result into JSON and bounds its text by bytes, cutting where a UTF-8
 * character starts.
 */
#include "terminal/command_result.h"

namespace tw::terminal {
namespace {

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

Json to_json(const TerminalCommandResult& result) {
  return {{"command", result.command},
          {"output", result.output},
          {"cwd", optional_json(result.cwd)},
          {"exitCode", result.exit_code},
          {"succeeded", result.exit_code == 0}};
}

std::string with_editor_hint(std::string output, std::int32_t exit_code) {
  if (exit_code == 0 || output.find("editor 'false'") == std::string::npos) return output;
  // The hint must begin on its own line; empty output gets no blank line before it.
  if (!output.empty() && output.back() != '\n') output += '\n';
  output += kNoEditorHint;
  return output;
}

std::string cut_terminal_output(std::string text) {
  if (text.size() <= kShownOutputLimit) return text;
  // text[end] is the first byte dropped: a two-byte character starting at 999,999 moves end back
  // to 999,999, so it goes whole.
  std::size_t end = kShownOutputLimit;
  while (end > 0 && is_continuation(text[end])) --end;
  text.resize(end);
  text += kCutNote;
  return text;
}

std::size_t next_char_boundary(std::string_view text, std::size_t at) {
  while (at < text.size() && is_continuation(text[at])) ++at;
  return at;
}

}  // namespace tw::terminal
