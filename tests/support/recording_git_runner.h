// A Git runner for argument-list tests: it records every call and answers from a small
// script of replies keyed by the leading arguments, so a test can hold a command's exact
// argument lists without a repository. Given a runner to pass to, it hands the calls no
// reply matches to that runner instead, so a command can run on a real repository while
// its argument lists are recorded.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "git/runner.h"

namespace tw::git::testing {

class RecordingGitRunner final : public GitRunner {
 public:
  RecordingGitRunner() = default;
  explicit RecordingGitRunner(GitRunner& unanswered) : unanswered_(&unanswered) {}

  struct Reply {
    GitArgs leading;  // the call's first arguments this reply answers
    int exit_code = 0;
    std::string out;
    std::string err;
  };

  // Answers calls whose arguments start with `leading`; the first matching reply wins and
  // a call no reply matches succeeds with no output.
  RecordingGitRunner& reply(GitArgs leading, int exit_code, std::string out = {}, std::string err = {}) {
    replies_.push_back({std::move(leading), exit_code, std::move(out), std::move(err)});
    return *this;
  }

  platform::ChildOutcome run(const GitCall& call) override {
    calls_.push_back(call);
    const bool answered = std::any_of(replies_.begin(), replies_.end(), [&](const Reply& r) {
      return r.leading.size() <= call.args.size() && std::equal(r.leading.begin(), r.leading.end(), call.args.begin());
    });
    if (!answered && unanswered_ != nullptr) return unanswered_->run(call);
    platform::ChildOutcome outcome;
    outcome.exit_code = 0;
    for (const Reply& r : replies_) {
      if (r.leading.size() > call.args.size() || !std::equal(r.leading.begin(), r.leading.end(), call.args.begin()))
        continue;
      outcome.exit_code = r.exit_code;
      outcome.out = r.out;
      outcome.err = r.err;
      break;
    }
    return outcome;
  }

  const std::vector<GitCall>& calls() const { return calls_; }
  std::vector<GitArgs> argument_lists() const {
    std::vector<GitArgs> out;
    for (const GitCall& call : calls_) out.push_back(call.args);
    return out;
  }
  // The argument lists of the calls whose arguments, after any leading "-c name=value" pairs,
  // start with `command` (such as {"push"} or {"worktree", "add"}).
  std::vector<GitArgs> argument_lists_of(const GitArgs& command) const {
    std::vector<GitArgs> out;
    for (const GitCall& call : calls_) {
      auto first = call.args.begin();
      while (call.args.end() - first > 1 && *first == "-c") first += 2;
      if (static_cast<std::size_t>(call.args.end() - first) >= command.size() &&
          std::equal(command.begin(), command.end(), first))
        out.push_back(call.args);
    }
    return out;
  }

 private:
  std::vector<Reply> replies_;
  std::vector<GitCall> calls_;
  GitRunner* unanswered_ = nullptr;
};

// One row of an area's argument-list table: what runs, in a real repository, with the recording
// runner, and the argument lists Git must get for the command the row holds.
struct ArgumentListRow {
  const char* name;
  std::function<bool(const std::string& repo, GitRunner&)> run;  // true when the command succeeded
  GitArgs command;                                               // the Git command the row holds
  std::vector<GitArgs> expected;
};

// One row of a table whose commands know their repository already (a merge, a rebase): what
// runs with the recording runner, and every argument list Git must get, in order.
struct RecordedRunsRow {
  const char* name;
  std::function<bool(GitRunner&)> run;  // true when the command succeeded
  std::vector<GitArgs> expected;
};

}  // namespace tw::git::testing
