// What a terminal command answers, and the bound on the output it shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace tw::terminal {

inline constexpr std::size_t kShownOutputLimit = 1'000'000;
inline constexpr std::string_view kCutNote = "\n\n[Salida recortada por seguridad visual.]\n";

struct TerminalCommandResult {
  std::string command;  // trimmed
  std::string output;
  std::optional<std::string> cwd;  // the folder the shell reported, when it did
  std::int32_t exit_code = 0;
};

// The line added after the output of a command that failed because Git could not start an
// editor (the terminal's editor fails at once; none has a terminal to draw in).
inline constexpr std::string_view kNoEditorHint =
    "Sugerencia: este terminal no puede abrir un editor. Escribe el mensaje en la orden "
    "(git commit -m \"mensaje\") o usa el cuadro de commit de Cambios.\n";

// The output with kNoEditorHint after it when the command failed and Git said that the
// terminal's editor (`false`) failed, in English or in a translation (which keeps the quoted
// name); else the output unchanged.
std::string with_editor_hint(std::string output, std::int32_t exit_code);

// {command, output, cwd, exitCode, succeeded}.
Json to_json(const TerminalCommandResult& result);

// The text unchanged when it has at most 1,000,000 bytes; else its longest prefix within that
// bound that ends on a character boundary, followed by the note.
std::string cut_terminal_output(std::string text);

// The index at or after `at` where a UTF-8 character starts (or the end of the text).
std::size_t next_char_boundary(std::string_view text, std::size_t at);

}  // namespace tw::terminal
