// Selection of a command by its exact name and running it in its mode.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "command/app_handle.h"
#include "command/arg_decoding.h"
#include "command/command.h"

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
  // (CommandDef::text) writes it straight from its records, without a Json value.
  std::function<void(Result<std::string>)> respond_text;
  // With respond_text, a text writer may send runs of an array field ahead of the answer
  // (see AnswerRuns), from the thread that runs it, before the answer and in order.
  AnswerRuns respond_runs;
};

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

}  // namespace tw
