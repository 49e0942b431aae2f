// The command shells this machine offers for the integrated terminal, and the long-running
// shell process a terminal session talks to over pipes.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::platform {

// The absolute paths listed in a shells file (one a line, "#" starts a comment), in order,
// each kept only when it names an executable regular file. A missing file lists nothing.
std::vector<std::string> listed_shells(const std::string& shells_file);

// The usable shells: `login_shell` first when it is an absolute path to an executable
// regular file, then the entries of `shells_file`; duplicates of one path are dropped.
std::vector<std::string> usable_shells(const std::string& shells_file, std::optional<std::string> login_shell);

// The same over /etc/shells and the process's $SHELL. Nothing is cached.
std::vector<std::string> usable_shells();

// A shell started on three pipes, in a session of its own (so it and everything it starts
// form one process group), with the caller's environment.
struct ShellProcess {
  pid_t pid = -1;
  int input = -1;   // write end of its standard input
  int output = -1;  // read end of its standard output
  int error = -1;   // read end of its standard error
};

// Starts `program` with `args` in the folder `cwd`; the system's description of the failure
// when it cannot be started. The three pipe ends are close-on-exec in this process.
std::optional<ShellProcess> start_shell_process(const std::string& program, const std::vector<std::string>& args,
                                                const std::string& cwd, std::string& failure);

// Writes all of `bytes` to a pipe; 0 on success, else the errno of the failure. A reader that
// has gone away gives EPIPE here and never raises SIGPIPE in the application.
int write_to_pipe(int fd, std::string_view bytes);

// Kills the process group led by `pid` and reaps its leader; failures are ignored.
void end_process_group(pid_t pid);

// The system's description of an errno value.
std::string system_error_text(int code);

}  // namespace tw::platform
