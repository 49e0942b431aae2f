// One command line run by the system's command interpreter in a folder, without a session.
#pragma once

#include <string>

#include "core/result.h"
#include "terminal/command_result.h"

namespace tw::terminal {

// Runs `command` (trimmed) through /bin/sh -c in `repo_path`, with no input, and waits for it.
Result<TerminalCommandResult> run_terminal_command(const std::string& repo_path, const std::string& command);

// Standard output and standard error as one text: either alone when the other is blank,
// else the output, one line end, then the errors.
std::string join_streams(const std::string& out, const std::string& err);

}  // namespace tw::terminal
