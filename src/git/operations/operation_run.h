// A merge run whose outcome is read afterwards from what Git left: run_git's result, with
// Git's standard output kept apart. Git writes the conflicts it stopped on there
// ("CONFLICT (content): Merge conflict in a.txt"), while run_git's message prefers standard
// error, where a hook or rerere may write notes of their own.
#pragma once

#include <string>

#include "core/result.h"
#include "git/runner.h"

namespace tw::git::operations {

struct OperationRun {
  Result<std::string> result;  // as run_git answers
  std::string output;          // Git's standard output, decoded and trimmed
  std::string errors;          // Git's standard error, decoded, without progress lines, trimmed
};

OperationRun run_operation(GitRunner& git, const GitCall& call);

// The answer of a run that stopped on conflicts: Git's standard output, or the failure's
// message when Git wrote nothing there.
std::string conflict_text(const OperationRun& run);

// The answer of a rebase run that stopped: Git's standard output (the conflicts it stopped on)
// before the failure's message (the step it could not apply and how to go on); the message
// alone when Git wrote nothing there.
std::string stop_text(const OperationRun& run);

// The answer of a run whose conflicts rerere resolved and staged: Git's standard output with
// rerere's lines naming the staged paths after it.
std::string rerere_text(const OperationRun& run);

}  // namespace tw::git::operations
