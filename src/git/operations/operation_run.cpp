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

// One update of a rebase's progress: "Rebasing (2/5)".
bool is_rebase_progress(std::string_view piece) {
  piece = trim_view(piece);
  if (!starts_with(piece, "Rebasing (") || piece.back() != ')') return false;
  const auto counts = split(piece.substr(10, piece.size() - 11), '/');
  return counts.size() == 2 && parse_u32(counts[0]) && parse_u32(counts[1]);
}

// Git's text as a terminal leaves it. Git rewrites its progress in place, each update ended by a
// carriage return ("Rebasing (1/5)\rRebasing (2/5)\rerror: could not apply ..."): of such a line
// only the last text written stays, and a line that held nothing but progress goes.
std::string without_progress(std::string_view text) {
  std::string kept;
  bool first = true;
  for (std::string_view line : split(text, '\n')) {
    if (!trim_view(line).empty()) {
      std::string_view last;
      for (std::string_view piece : split(line, '\r'))
        if (!trim_view(piece).empty() && !is_rebase_progress(piece)) last = piece;
      if (last.empty()) continue;
      line = last;
    }
    if (!first) kept += '\n';
    kept.append(line);
    first = false;
  }
  return kept;
}

}  // namespace

OperationRun run_operation(GitRunner& git, const GitCall& call) {
  KeepingRunner keeping(git);
  Result<std::string> result = run_git(keeping, call);
  return OperationRun{std::move(result), trim(decode_utf8_lossy(keeping.last.out)),
                      trim(without_progress(decode_utf8_lossy(keeping.last.err)))};
}

std::string conflict_text(const OperationRun& run) {
  if (run.output.empty()) return run.result ? std::string() : run.result.error();
  return run.output;
}

std::string stop_text(const OperationRun& run) {
  const std::string message = run.result ? std::string() : without_progress(run.result.error());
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
