// Which hook refused a commit, as Git tells it: Git writes its trace of the run (trace2 events)
// to a private temporary file of ours, and the trace names every hook it started
// ("child_start" with the hook's name) and how each ended ("child_exit" with its exit code).
// Git itself says nothing on standard error when a hook refuses, and the hooks' own words do
// not say which of them spoke last.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "git/runner.h"

namespace tw::git {

class HookTrace {
 public:
  // Creates the file; without one (no temporary folder) the trace stays empty.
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

 private:
  std::string path_;
};

// The same, read from the text of such a trace: one JSON event a line.
std::optional<std::string> refusing_commit_hook(std::string_view trace);

}  // namespace tw::git
