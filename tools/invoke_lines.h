// The test command runner's request and answer lines, and its --lines mode: one process
// answers many commands read from a stream, so a command's state (a watcher, a session)
// lives from one call to the next and a call costs no process start.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "app/headless_app.h"
#include "core/json.h"
#include "core/result.h"

namespace tw::invoke {

// The runner's own complaints, in English like the shell's argument errors.
inline constexpr const char* kMissingName = "missing command name";
inline constexpr const char* kBadJson = "the arguments are not valid JSON";

struct Request {
  std::string name;
  Json args;
};

// JSON arguments; empty text means no arguments ({}). A text nested deeper than kJsonDepthLimit
// is refused (kJsonTooDeep) before it is parsed.
Result<Json> parse_arguments(std::string_view text);

// One request line "NAME<TAB>JSON-ARGS" (the tab and the arguments may be left out); a
// carriage return before the end of the line is ignored.
Result<Request> parse_request_line(std::string_view line);

// {"ok":VALUE} or {"error":"TEXT","kind":"KIND"} (with "detail":"TEXT" when the failure explains
// Git's or a hook's text) on one line, with its line end. Text that is not UTF-8
// is written with replacement characters.
std::string answer_line(Result<Json> result);
// The same for an answer already written as JSON text.
std::string answer_line(Result<std::string> text);

// Answers every line of `in` in order, each once its command has finished (asynchronous
// ones included), and flushes each answer. Returns at the end of `in`: 0, or 1 when an
// answer could not be written.
int serve_lines(HeadlessApp& app, std::FILE* in, std::FILE* out, const std::optional<std::string>& window);

}  // namespace tw::invoke
