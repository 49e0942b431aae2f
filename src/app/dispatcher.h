// Selection of a command by its exact name and running it in its mode.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/app_handle.h"
#include "app/command.h"

namespace tw {

// One call from a page (or from the test command runner).
struct CommandRequest {
  std::string name;
  Json args;                 // the arguments object as sent
  bool has_window = false;   // false for a caller outside any window
  std::string window_label;  // the calling window's label
  // Receives the single answer, from whichever thread finishes the command. The host
  // delivers it to the page on the main thread.
  std::function<void(Result<Json>)> respond;
  // When set, takes the answer instead of `respond`, as the JSON text json_text writes for
  // the value, written on the thread that finished the command. A command with a text writer
  // (text_answer_rows) writes it straight from its records, without a Json value.
  std::function<void(Result<std::string>)> respond_text;
  // With respond_text, a text writer may send runs of an array field ahead of the answer
  // (see AnswerRuns), from the thread that runs it, before the answer and in order.
  AnswerRuns respond_runs;
};

// A command whose answer can be large, written as JSON text from its records; the body
// gives exactly json_text of the value the command's own body gives.
struct TextAnswerRow {
  std::string_view name;
  Result<std::string> (*body)(const CommandContext& ctx);
};

// The commands with a text writer (served beside their rows of the command table).
std::span<const TextAnswerRow> text_answer_rows();

// A pool command that can often answer at once. Its quick part runs where the call arrives
// and never waits there for more than a fraction of a millisecond: it answers with its value
// and leaves `rest` empty, or sets `rest` to the remaining work, which then runs on the
// blocking pool and answers instead. Rows take no repository argument (resolving one runs Git).
using PoolRest = std::function<Result<Json>()>;
struct QuickAnswerRow {
  std::string_view name;
  Result<Json> (*quick)(const CommandContext& ctx, PoolRest& rest);
};

// The commands with a quick part (served beside their rows of the command table).
std::span<const QuickAnswerRow> quick_answer_rows();

// All served commands, grouped by ascending name length.
std::span<const CommandDef> command_table();

// The command of exactly this name, or null.
const CommandDef* select_command(std::string_view name);

// The shell's answer for a name nobody serves.
std::string not_found_text(std::string_view name);

// Runs the named command; false (and the request untouched, unanswered) when no command
// has that name, so the caller answers with not_found_text.
bool invoke_handler(AppHandle& app, CommandRequest& request);

// Runs one command in its mode; the answer goes to request.respond. Exposed for tests.
void run_command(const CommandDef& def, AppHandle& app, CommandRequest& request);

// Decodes request arguments against a command's declared list; the first failure wins.
// Exposed for tests and benchmarks.
Result<Args> decode_arguments(const CommandDef& def, const Json& args);

}  // namespace tw
