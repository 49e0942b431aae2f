// tarnwick-invoke [--window LABEL] [--journal] NAME [JSON]
// tarnwick-invoke [--window LABEL] [--journal] --lines
// tarnwick-invoke --table
// tarnwick-invoke --kinds
// Runs backend commands through the application's dispatcher. With a NAME: one command and
// one JSON line, {"ok":VALUE} or {"error":"TEXT","kind":"KIND"} (the failure's kind by name,
// as the page bridge gives it). With --lines: every line
// "NAME<TAB>JSON-ARGS" of standard input, answered in order with one such line each, until
// the end of the input; state (watchers, sessions) lives from one line to the next. With
// --table: the served command table as one JSON line (see app/table_description.h); with
// --kinds: the names of the failure kinds as one JSON line.
// With --journal, the Git runs that may write a repository leave their records in the data
// folder's journal, as in the desktop application (a killed run's lock can then be offered for
// removal). Exit status 0 either way; 2 for usage errors; 1 when an answer could not be written.
// Every Git run is held to the row of the command it serves, as in the tests: a run that would
// write more than the row declares is not started, the command fails, and the breach is written
// to standard error (git/served_command.h).
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/headless_app.h"
#include "app/table_description.h"
#include "command/app_paths.h"
#include "core/json_text.h"
#include "git/run_journal.h"
#include "git/served_command.h"
#include "invoke_lines.h"

namespace {

int usage(const char* why) {
  std::fprintf(
      stderr,
      "tarnwick-invoke: %s\n"
      "usage: tarnwick-invoke [--window LABEL] [--journal] NAME [JSON-ARGS]\n"
      "       tarnwick-invoke [--window LABEL] [--journal] --lines   (NAME<TAB>JSON-ARGS per line of standard input)\n"
      "       tarnwick-invoke --table                    (the command table as JSON)\n"
      "       tarnwick-invoke --kinds                    (the failure kinds' names as JSON)\n",
      why);
  return 2;
}

int print_json_line(const tw::Json& value) {
  std::string line = tw::json_text(value);
  line += '\n';
  bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() && std::fflush(stdout) == 0;
  return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--table") == 0) {
    if (argc > 2) return usage("--table takes no other arguments");
    return print_json_line(tw::describe_command_table());
  }
  if (argc >= 2 && std::strcmp(argv[1], "--kinds") == 0) {
    if (argc > 2) return usage("--kinds takes no other arguments");
    return print_json_line(tw::describe_error_kinds());
  }
  tw::git::hold_git_writes(
      [](const std::string& breach) { std::fprintf(stderr, "tarnwick-invoke: %s\n", breach.c_str()); });
  std::optional<std::string> window;
  bool lines = false;
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--window") == 0) {
      if (window) return usage("--window is given twice");
      if (i + 1 >= argc) return usage("--window needs a label");
      window = argv[++i];
    } else if (std::strcmp(argv[i], "--journal") == 0) {
      auto folder = tw::app_data_dir();
      if (!folder) return usage(folder.error().c_str());
      tw::git::set_run_journal_folder(folder.value() + "/git-runs");
    } else if (std::strcmp(argv[i], "--lines") == 0) {
      if (lines) return usage("--lines is given twice");
      lines = true;
    } else {
      break;
    }
  }

  if (lines) {
    if (i < argc) return usage("--lines takes its commands from standard input");
    tw::HeadlessApp app;
    app.run_pool_work_inline();
    int status = tw::invoke::serve_lines(app, stdin, stdout, window);
    std::_Exit(status);  // watchers and tasks of other threads end with the process
  }

  if (i >= argc) return usage(tw::invoke::kMissingName);
  std::string name = argv[i++];
  tw::Result<tw::Json> args = tw::Json::object();
  if (i < argc) {
    const char* text = argv[i++];
    args = *text == '\0' ? tw::Result<tw::Json>(tw::Err(tw::ErrKind::Validation, tw::invoke::kBadJson))
                         : tw::invoke::parse_arguments(text);
  }
  if (!args) return usage(args.error().c_str());
  if (i < argc) return usage("too many arguments");

  tw::HeadlessApp app;
  app.run_pool_work_inline();
  std::string line = tw::invoke::answer_line(app.call_text(name, std::move(args).value(), window));
  bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size() && std::fflush(stdout) == 0;
  std::_Exit(written ? 0 : 1);  // tasks of other threads are dropped with the process
}
