#include "git/operations/operation_run.h"

#include "core/text.h"
#include "git/operations/operation_stop.h"

namespace tw::git::operations {
namespace {

// Hands every run on and keeps the outputs of the last one.
class KeepingRunner final : public GitRunner {
 public:
  explicit KeepingRunner(GitRunner& inner) : inner_(inner) {}
  platform::ChildOutcome run(const GitCall& call) override {
    last = inner_.run(call);
    return last;
  }
  bool runs_side_by_side() const override { return inner_.runs_side_by_side(); }

  platform::ChildOutcome last;

 private:
  GitRunner& inner_;
};

}  // namespace

OperationRun run_operation(GitRunner& git, const GitCall& call) {
  KeepingRunner keeping(git);
  Result<std::string> result = run_git(keeping, call);
  return OperationRun{std::move(result), trim(decode_utf8_lossy(keeping.last.out))};
}

std::string conflict_text(const OperationRun& run) {
  if (run.output.empty()) return run.result ? std::string() : run.result.error();
  return run.output;
}

std::string stop_text(const OperationRun& run) {
  const std::string message = run.result ? std::string() : run.result.error();
  if (run.output.empty()) return message;
  return message.empty() ? run.output : run.output + "\n" + message;
}

std::string rerere_text(const OperationRun& run) {
  std::string text = conflict_text(run);
  const std::string staged = run.result ? std::string() : rerere_staged_lines(run.result.err().git_stderr);
  if (staged.empty()) return text;
  return text.empty() ? staged : text + "\n" + staged;
}

}  // namespace tw::git::operations
