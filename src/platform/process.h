// Child processes: one program started with an argument vector (never a shell line), in
// its own session or process group, with every signal at its default action and none blocked
// (see child_signals.h), with both outputs drained concurrently until it exits.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tw::platform {

struct ChildSpec {
  std::string program;                                       // a path containing "/"; a bare name is never searched
  std::vector<std::string> args;                             // argv[1..], each passed unchanged
  std::string cwd;                                           // the child's working folder; not checked beforehand
  std::vector<std::string> env_remove;                       // removed from the inherited set
  std::vector<std::pair<std::string, std::string>> env_set;  // added afterwards; later pairs win
  std::optional<std::string_view> input;                     // standard input bytes; none means /dev/null
  // How long the child may run; when reached its whole process group is killed. None: no limit.
  std::optional<std::chrono::milliseconds> time_limit;
  // True: the child leads a session of its own, so it has no controlling terminal and no
  // prompt of it (or of a program it starts) can wait on one. False: only a process group of
  // its own, which is still killed whole at the time limit but costs the scheduler no new
  // group (with autogrouping a new session is one): for children that never prompt.
  bool new_session = true;
  // Called on the calling thread after each read of standard output, with all of it read so
  // far, so that a reader can work through it while the child is still writing.
  std::function<void(std::string_view)> on_output;
};

// Which step failed; the outputs are meaningful only for None.
enum class ChildFailure { None, Start, Write, Read, Wait, Timeout };

struct ChildOutcome {
  ChildFailure failure = ChildFailure::None;
  std::string failure_text;  // the operating system's description of the failure
  int exit_code = -1;        // 128 + signal number when the child was killed by a signal
  std::string out;           // standard output bytes, unchanged
  std::string err;           // standard error bytes, unchanged
};

// Starts the child, feeds its input (if any) while draining both outputs, and waits for it.
// Blocks the calling thread for the child's whole life; thread-safe.
ChildOutcome run_child(const ChildSpec& spec);

}  // namespace tw::platform
