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

// A shell started in a session of its own (so it and everything it starts form one process group),
// with the caller's environment, every signal at its default action and none blocked (see
// child_signals.h). It reads its commands as a script from a pipe at descriptor
// `kShellScriptFd`, named to it as the last argument ("/dev/fd/3"): dash reads a script in
// blocks, where it reads its standard input one byte at a time (bash reads any pipe a byte at a time). Its
// standard input is /dev/null, so a command that reads input sees its end at once and can never
// take the commands meant for the shell; its standard output and error share one pipe, so what it
// writes keeps its order. The shell keeps the script open on a descriptor of its own: the commands
// written to it should first close `kShellScriptFd`, so that nothing the shell starts holds the
// pipe.
inline constexpr int kShellScriptFd = 3;

struct ShellProcess {
  pid_t pid = -1;
  int input = -1;   // write end of the script pipe
  int output = -1;  // read end of its standard output and error
};

// Starts `program` with `args` and the script argument in the folder `cwd`, its environment
// this process's with `added` ("NAME=value" entries, each replacing a variable of that name); the
// system's description of the failure when it cannot be started. The pipe ends are close-on-exec
// in this process.
std::optional<ShellProcess> start_shell_process(const std::string& program, const std::vector<std::string>& args,
                                                const std::string& cwd, const std::vector<std::string>& added,
                                                std::string& failure);

// Writes all of `bytes` to a pipe; 0 on success, else the errno of the failure. A reader that
// has gone away gives EPIPE here and never raises SIGPIPE in the application.
int write_to_pipe(int fd, std::string_view bytes);

// Whether the process `pid` has a handler of its own for `signal` (read from /proc, which never
// blocks): a shell that has set its trap for it. False when that cannot be read.
bool catches_signal(pid_t pid, int signal);

// Kills the process group led by `pid` and reaps its leader; failures are ignored.
void end_process_group(pid_t pid);

// The system's description of an errno value.
std::string system_error_text(int code);

}  // namespace tw::platform
