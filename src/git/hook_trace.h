// Which hook failed in a Git run, as Git tells it: Git writes its trace of the run (trace2
// events) to a private file of ours, and the trace names every hook it started ("child_start"
// with the hook's name) and how each ended ("child_exit" with its exit code). Git itself says
// nothing on standard error when a hook refuses a commit or a push, goes on without a word when
// a post-checkout hook fails in a rebase, and the hooks' own words do not say which of them
// spoke last.
//
// The files live in a private folder of the application's data folder ("hook-traces"), named
// after the process that made them; one that a killed process left behind is removed at the
// next start (remove_leftover_hook_traces).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "git/runner.h"

namespace tw::git {

// The folder of the trace files in the data folder `data_dir`.
std::string hook_trace_folder(std::string_view data_dir);

// A hook that ended with a non-zero exit code.
struct FailedHook {
  std::string name;
  std::int64_t code = 0;
};

class HookTrace {
 public:
  // Creates the file; without one (no data folder) the trace stays empty.
  HookTrace();
  ~HookTrace();  // removes the file
  HookTrace(const HookTrace&) = delete;
  HookTrace& operator=(const HookTrace&) = delete;

  // The pair that points Git's event trace at the file (none without a file). It beats the
  // user's trace2.eventTarget setting.
  EnvPairs environment() const;

  // The commit hook (pre-commit, prepare-commit-msg or commit-msg) that the traced Git ran and
  // that ended with a non-zero exit code; none when the trace names none. Git commands the
  // hooks ran write to the same file, under sessions of their own, and are not counted.
  std::optional<std::string> refusing_hook() const;

  // The first run of the hook `name` by the traced Git that failed; none when there is none.
  std::optional<FailedHook> failed_hook(std::string_view name) const;

 private:
  std::string path_;
};

// The same, read from the text of such a trace: one JSON event a line.
std::optional<std::string> refusing_commit_hook(std::string_view trace);
std::optional<FailedHook> failed_hook_in(std::string_view trace, std::string_view name);

// Removes the trace files in the data folder `data_dir` whose process is gone (killed while
// its Git ran); those of running processes stay.
void remove_leftover_hook_traces(std::string_view data_dir);

}  // namespace tw::git
