/*
 * Turns lines of text into command calls and their results into JSON answer lines. serve_lines
 * reads a line, has it split into a name and arguments, passes these to the application and writes
 * the answer. A request that can't be parsed skips the application and becomes an error line, so
 * answers still match the input lines one for one.
 */
#include "invoke_lines.h"

#include <stdio.h>
#include <stdlib.h>

#include <utility>

#include "core/json_depth.h"
#include "core/json_text.h"
#include "core/strict_json.h"

namespace tw::invoke {

Result<Json> parse_arguments(std::string_view text) {
  if (text.empty()) return Json::object();
  // A text nested past the limit is refused as such, unparsed: the library's recursion would
  // overflow the stack.
  auto args = parse_outside_json(text);
  // The depth error keeps its own text; other parse failures become kBadJson.
  if (!args && args.error() == kJsonTooDeep) return args.err();
  if (!args) return Err(ErrKind::Validation, kBadJson);
  return std::move(args).value();
}

Result<Request> parse_request_line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::size_t tab = line.find('\t');
  // Without a tab, find gives npos and substr takes the whole line. Only the first tab splits, so
  // later ones stay in the JSON.
  std::string_view name = line.substr(0, tab);
  if (name.empty()) return Err(ErrKind::Validation, kMissingName);
  std::string_view rest = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
  auto args = parse_arguments(rest);
  if (!args) return args.err();
  return Request{std::string(name), std::move(args).value()};
}

std::string answer_line(Result<Json> result) {
  Json line = Json::object();
  if (result) {
    line["ok"] = std::move(result).value();
  } else {
    line["error"] = result.error();
    line["kind"] = std::string(kind_name(result.error_kind()));
    if (!result.err().detail.empty()) line["detail"] = result.err().detail;
  }
  std::string text = json_text(line);
  text += '\n';
  return text;
}

// The text is spliced in unparsed, so it must be valid JSON on one line: [1,2] becomes
// {"ok":[1,2]}.
std::string answer_line(Result<std::string> text) {
  if (!text) return answer_line(Result<Json>(text.err()));
  std::string line = "{\"ok\":";
  line += text.value();
  line += "}\n";
  return line;
}

int serve_lines(HeadlessApp& app, std::FILE* in, std::FILE* out, const std::optional<std::string>& window) {
  char* buffer = nullptr;
  std::size_t capacity = 0;
  int status = 0;
  for (;;) {
    // getline reuses and grows one buffer, so the line view holds only until the next read.
    ssize_t read = ::getline(&buffer, &capacity, in);
    if (read < 0) break;
    std::string_view line(buffer, static_cast<std::size_t>(read));
    // The last line may end without a newline.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    auto request = parse_request_line(line);
    std::string answer = request
                             ? answer_line(app.call_text(request.value().name, std::move(request.value().args), window))
                             : answer_line(Result<Json>(request.err()));
    // Flushing each answer lets a caller wait for it before sending the next request.
    if (std::fwrite(answer.data(), 1, answer.size(), out) != answer.size() || std::fflush(out) != 0) {
      status = 1;
      break;
    }
  }
  ::free(buffer);
  return status;
}

}  // namespace tw::invoke
