// The one road by which the backend starts Git. Every run locates Git afresh, passes each
// argument unchanged (never a shell line), runs in the given working folder and maps the
// finished process to Git's standard output or one message.
//
// Every run is given the pinned settings of run_settings.h before its own arguments
// (patch prefixes "a/" and "b/", no colour, renames only, UTF-8 paths and log text, ...),
// so a user's configuration never changes what the readers parse or hand back to Git.
//
// Git's environment: the inherited one without the repository-location variables,
// LANGUAGE, GIT_EXTERNAL_DIFF and GIT_DIFF_OPTS, plus GIT_TERMINAL_PROMPT=0, GIT_EDITOR=true,
// LC_ALL=C.UTF-8 (Git's messages stay in the English the interface recognises),
// GIT_LITERAL_PATHSPECS=1 (a file called "*.log" or ":!x" is only ever that file) and
// GIT_OPTIONAL_LOCKS=0 (reads never take index.lock). Pairs given in a call's `env` come
// next and win over those; after them GIT_ALLOW_PROTOCOL, which nothing overrides (see
// kAllowedTransports).
//
// A run that another program's index.lock refuses is repeated for up to about three seconds
// when the command is one that changes nothing before taking that lock (lock_retry.h).
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "platform/process.h"

namespace tw::git {

using GitArgs = std::vector<std::string>;
using EnvPairs = std::vector<std::pair<std::string, std::string>>;

// The only transports any run may use, as GIT_ALLOW_PROTOCOL lists them: Git then refuses
// every other one at once, whatever the user's protocol.*.allow settings say. Remote helpers
// such as "fd::" (which would wait on a descriptor for as long as the run may last) and
// "ext::" (which runs a command) are refused, and so is any other scheme Git would hand to a
// helper program. Local paths and "file://" use "file"; scp-like "user@host:path" uses "ssh".
inline constexpr std::string_view kAllowedTransports = "file:git:http:https:ssh";

// How long a local Git run may take before it is stopped. Runs that reach the network
// report progress and are given their own limit.
inline constexpr std::chrono::seconds kLocalGitTimeLimit{600};

// One Git run: where, with which arguments (the pinned settings are added by the runner),
// which extra environment pairs, what standard input, and how long it may take.
struct GitCall {
  std::string folder;
  GitArgs args;
  EnvPairs env;
  std::optional<std::string_view> input;
  std::chrono::milliseconds time_limit = kLocalGitTimeLimit;
  // Standard output so far, after each read while Git writes (platform::ChildSpec). A run that
  // may be repeated after an index.lock refusal does not call it: its output is whole only
  // at the end.
  std::function<void(std::string_view)> on_output = nullptr;
};

// Starts Git. Commands take the runner as a parameter, so their argument lists can be held
// against a recording runner in tests while their behaviour is tested on real repositories.
class GitRunner {
 public:
  virtual ~GitRunner() = default;
  // The finished run with its outputs unchanged, or the step that failed.
  virtual platform::ChildOutcome run(const GitCall& call) = 0;
  // Whether runs may be asked from several threads at once. A reader may then start a run it
  // will need beside the one it waits for; otherwise it asks one run at a time, in the order
  // its reads depend on.
  virtual bool runs_side_by_side() const { return false; }
};

// The runner that starts the installed Git.
GitRunner& system_git();

// The message of a run stopped at its time limit.
std::string time_limit_message(std::chrono::milliseconds limit);

// A run through `git`: its standard output on success, else one message (map_git_output for a
// failed exit; a run stopped at its time limit or that could not start has its own).
Result<std::string> run_git(GitRunner& git, std::string_view folder, const GitArgs& args);
Result<std::string> run_git(GitRunner& git, const GitCall& call);
// A successful run's output line by line, as split_lines cuts it and decoded as run_git
// decodes it, each line handed over as soon as Git has written it. On a failure the lines
// already handed over mean nothing, and the failure is run_git's.
Status run_git_lines(GitRunner& git, GitCall call, const std::function<void(std::string_view)>& on_line);
// Runs Git and tells only whether it exited with 0 (probes whose output is not read).
bool git_succeeds(GitRunner& git, std::string_view folder, const GitArgs& args);

// Exit code 0: standard output decoded (lossy UTF-8), untrimmed. Otherwise the trimmed
// standard error, else the trimmed standard output, else a fixed sentence, as an Err of the
// kind classify_git_failure recognises that keeps the exit code and the standard error; a kind
// with a sentence of its own (failure_sentences.h) answers with it, that text as its detail.
// The runner hands Git's standard error over as a terminal would show it (terminal_text.h).
Result<std::string> map_git_output(int exit_code, std::string_view out, std::string_view err);

std::string trim_git_output(std::string text);
// A run's output trimmed; a failure passes through unchanged.
Result<std::string> trim_git_output(Result<std::string> run);

}  // namespace tw::git
