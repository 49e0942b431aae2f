#include "git/runner.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "background/memory_only.h"
#include "core/terminal_text.h"
#include "core/text.h"
#include "git/failure_sentences.h"
#include "git/lock_files.h"
#include "git/lock_retry.h"
#include "git/run_journal.h"
#include "git/run_settings.h"
#include "git/runner_failure.h"
#include "git/served_command.h"
#include "platform/git_lookup.h"
#include "platform/process_marks.h"

namespace tw::git {
namespace {

platform::ChildOutcome start_unjournaled(const GitCall& call) {
  // Never on a thread that must not block (the window's, see memory_only.h).
  if (!may_block_here("Git")) {
    platform::ChildOutcome refused;
    refused.failure = platform::ChildFailure::Start;
    refused.failure_text = blocking_refused_text("Git");
    return refused;
  }
  platform::ChildSpec spec;
  spec.program = platform::find_git_executable();
  spec.args = pinned_config_args();
  spec.args.insert(spec.args.end(), call.args.begin(), call.args.end());
  spec.cwd = call.folder;
  spec.env_remove = removed_environment();
  spec.env_set = fixed_environment();
  spec.env_set.insert(spec.env_set.end(), call.env.begin(), call.env.end());
  spec.env_set.emplace_back("GIT_ALLOW_PROTOCOL", kAllowedTransports);
  // Tells this application's own Git runs, and what they start, from anybody else's
  // (operations/git_at_work.h).
  spec.env_set.push_back(platform::own_mark());
  spec.input = call.input;
  spec.time_limit = call.time_limit;
  spec.new_session = !is_local_read(call.args);
  if (!index_lock_retry_is_safe(call.args)) spec.on_output = call.on_output;
  platform::ChildOutcome run = platform::run_child(spec);
  // Git's standard error holds only messages (its own and its hooks'), never data: every
  // reader gets them as a terminal would show them, without its control codes.
  run.err = terminal_text(run.err);
  return run;
}

// A run that may write the repository is journaled (run_journal.h): a Git that was killed
// keeps its record, so that the lock files it left can be told apart later.
platform::ChildOutcome start_once(const GitCall& call) {
  if (is_local_read(call.args)) return start_unjournaled(call);
  JournaledRun journaled(call.folder);
  platform::ChildOutcome run = start_unjournaled(call);
  journaled.finish(run.failure == platform::ChildFailure::None && !killed_by_signal(run.exit_code));
  return run;
}

// Whether another program's lock refused a run that changed nothing before taking it: the
// index lock of a single-lock command, or the configuration file's lock of `git config`.
bool refused_by_a_lock(const platform::ChildOutcome& run, const GitArgs& args) {
  if (run.failure != platform::ChildFailure::None || run.exit_code == 0) return false;
  return (is_index_lock_refusal(run.err) && index_lock_retry_is_safe(args)) || config_lock_refused(args, run.err);
}

// One run, repeated after growing pauses while another program's lock refuses a command for
// which that is safe; the last refusal is what the caller sees.
class SystemGitRunner final : public GitRunner {
 public:
  bool runs_side_by_side() const override { return true; }
  platform::ChildOutcome run(const GitCall& call) override {
    // A run that writes more than the row of the command it serves declares is not started
    // (held only under the tests: served_command.h).
    const bool own_index =
        std::any_of(call.env.begin(), call.env.end(), [](const auto& pair) { return pair.first == "GIT_INDEX_FILE"; });
    if (auto held = hold_run_to_row(call.args, own_index); !held) {
      platform::ChildOutcome refused;
      refused.failure = platform::ChildFailure::Start;
      refused.failure_text = held.error();
      return refused;
    }
    platform::ChildOutcome run = start_once(call);
    if (!refused_by_a_lock(run, call.args)) return run;
    for (std::chrono::milliseconds pause : index_lock_pauses()) {
      // A lock nobody holds is not released by waiting.
      if (lock_left_behind(run.err, call.folder)) break;
      std::this_thread::sleep_for(pause);
      run = start_once(call);
      if (!refused_by_a_lock(run, call.args)) break;
    }
    return run;
  }
};

GitCall call_of(std::string_view folder, const GitArgs& args) { return GitCall{std::string(folder), args}; }

// Git could not start in `folder`: the repository is unavailable when the folder is gone.
ErrKind start_failure_kind(std::string_view folder) {
  struct stat info {};
  const std::string path(folder);
  if (!path.empty() && (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))
    return ErrKind::RepositoryUnavailable;
  return ErrKind::Other;
}

// A refusal by a lock file names the file and whether anybody holds it (lock_files.h).
Result<std::string> explain_lock(Result<std::string> failed, const GitCall& call) {
  if (failed) return failed;
  if (failed.error_kind() == ErrKind::Locked) return lock_refusal(failed.err(), call.folder);
  // A Git that was killed says nothing either, but a lock was not what stopped it.
  if (failed.error_kind() == ErrKind::Git && !is_local_read(call.args) && !killed_by_signal(failed.err().exit_code))
    return lock_refusal(failed.err(), call.folder);
  return failed;
}

// Only a run with input tells a failed wait apart; the others report it like a failed start.
Result<std::string> finish(platform::ChildOutcome run, const GitCall& call) {
  const bool with_input = call.input.has_value();
  const std::chrono::milliseconds limit = call.time_limit;
  const std::string_view folder = call.folder;
  switch (run.failure) {
    case platform::ChildFailure::Timeout:
      return Err(ErrKind::Timeout, time_limit_message(limit));
    case platform::ChildFailure::None:
      // A large output (a status of thousands of files) is handed on without a copy.
      if (run.exit_code == 0) return take_utf8_lossy(std::move(run.out));
      return explain_lock(map_git_output(run.exit_code, run.out, run.err), call);
    case platform::ChildFailure::Write:
      return Err(ErrKind::Io, "No se pudo escribir el patch para Git: " + run.failure_text);
    case platform::ChildFailure::Wait:
      if (with_input) return Err(ErrKind::Io, "No se pudo esperar a Git: " + run.failure_text);
      break;
    case platform::ChildFailure::Start:
    case platform::ChildFailure::Read:
      break;
  }
  return Err(start_failure_kind(folder), "No se pudo ejecutar Git: " + run.failure_text);
}

}  // namespace

GitRunner& system_git() {
  static SystemGitRunner runner;
  return runner;
}

std::string time_limit_message(std::chrono::milliseconds limit) {
  const auto seconds = std::chrono::ceil<std::chrono::seconds>(limit).count();
  return "Git no respondió en " + std::to_string(seconds) + " segundos y se detuvo.";
}

Result<std::string> run_git(GitRunner& git, const GitCall& call) { return finish(git.run(call), call); }

namespace {

// Hands over the complete lines of a growing output, each once, decoded like a whole output.
class LineFeed {
 public:
  explicit LineFeed(const std::function<void(std::string_view)>& on_line) : on_line_(on_line) {}

  void take(std::string_view text) {
    // A long line that is still being written is searched once, not again on every read.
    std::size_t at = text.find('\n', std::max(done_, searched_));
    for (; at != std::string_view::npos; at = text.find('\n', done_)) {
      std::size_t end = at;
      if (end > done_ && text[end - 1] == '\r') --end;
      hand_over(text.substr(done_, end - done_));
      done_ = at + 1;
    }
    searched_ = text.size();
  }

  // The last line, when the output does not end with a line break.
  void finish(std::string_view text) {
    take(text);
    if (done_ < text.size()) hand_over(text.substr(done_));
  }

 private:
  void hand_over(std::string_view line) {
    if (is_valid_utf8(line)) {
      on_line_(line);
    } else {
      on_line_(decode_utf8_lossy(line));
    }
  }

  const std::function<void(std::string_view)>& on_line_;
  std::size_t done_ = 0;      // where the first line not handed over starts
  std::size_t searched_ = 0;  // how far the text is known to hold no further line break
};

}  // namespace

Status run_git_lines(GitRunner& git, GitCall call, const std::function<void(std::string_view)>& on_line) {
  LineFeed feed(on_line);
  call.on_output = [&feed](std::string_view so_far) { feed.take(so_far); };
  platform::ChildOutcome run = git.run(call);
  if (run.failure == platform::ChildFailure::None && run.exit_code == 0) {
    feed.finish(run.out);
    return ok_status();
  }
  auto failed = finish(std::move(run), call);
  return failed.err();
}

Result<std::string> run_git(GitRunner& git, std::string_view folder, const GitArgs& args) {
  return run_git(git, call_of(folder, args));
}

bool git_succeeds(GitRunner& git, std::string_view folder, const GitArgs& args) {
  platform::ChildOutcome run = git.run(call_of(folder, args));
  return run.failure == platform::ChildFailure::None && run.exit_code == 0;
}

Result<std::string> map_git_output(int exit_code, std::string_view out, std::string_view err) {
  if (exit_code == 0) return decode_utf8_lossy(out);
  std::string message = trim(decode_utf8_lossy(err));
  // Standard output carries data, and is taken as a terminal shows it only as the message.
  if (message.empty()) message = trim(terminal_text(decode_utf8_lossy(out)));
  if (message.empty()) message = "Git devolvió un error desconocido";
  const ErrKind kind = classify_git_failure(exit_code, err);
  Err failure = Err::git(message, exit_code, std::string(err), kind);
  // A Git stopped from outside leaves only what it had written so far (often its progress
  // lines): the sentence says what happened, and that text stays as the detail.
  if (killed_by_signal(exit_code))
    return failure.explained(
        "Git se cerró antes de terminar: otro programa o el sistema lo detuvo. Revisa el estado del repositorio en "
        "Tarnwick antes de volver a intentarlo.",
        std::move(message));
  if (auto sentence = failure_sentence(kind, message)) return failure.explained(std::move(*sentence), message);
  return failure;
}

std::string trim_git_output(std::string text) { return trim(text); }

Result<std::string> trim_git_output(Result<std::string> run) {
  if (!run) return run.err();
  return trim(run.value());
}

}  // namespace tw::git
