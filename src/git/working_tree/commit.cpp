#include "git/working_tree/commit.h"

#include <array>

#include "core/text.h"
#include "git/hook_trace.h"
#include "git/index_writes.h"
#include "git/operations/operation_run.h"
#include "git/runner.h"
#include "git/validators.h"
#include "git/working_tree/identity.h"
#include "git/working_tree/text_rules.h"

namespace tw::git {
namespace {

constexpr const char* kEmptyMessage = "Escribe un mensaje para el commit.";

// The message is stored as typed: commit.cleanup (strip, scissors) would drop the lines that
// start with the comment character, such as "#42: ...".
constexpr const char* kVerbatim = "--cleanup=verbatim";

// Git's own refusals once the hooks have run (or before they could): the commit failed for
// them, whatever hook the repository has. Git tells what there is to commit on standard
// output (a hook's output goes to standard error), its errors on standard error.
constexpr std::array<std::string_view, 9> kGitsOwnRefusals = {
    "nothing to commit",  "no changes added to commit", "nothing added to commit",
    "unmerged files",     "unresolved conflict",        "aborting commit due to empty commit message",
    "gpg failed to sign", "failed to write commit",     "index.lock",
};

bool names_own_refusal(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (std::string_view own : kGitsOwnRefusals)
    if (text.find(own) != std::string::npos) return true;
  return false;
}

// A commit Git refused without a word of its own, because a hook of the commit refused it: the
// answer names that hook (as Git's trace tells it) in a sentence, with what the hooks wrote as
// its detail. Any other failure stays Git's: one Git stopped itself (exit code 128, as for
// unmerged files), one whose words are Git's own (what there is to commit, written on standard
// output, is then the message, not what a passing hook wrote on standard error), or one whose
// trace names no refusing hook.
Err commit_refusal(const Err& failure, const std::string& output, const HookTrace& trace) {
  if (!failure.from_git || failure.kind != ErrKind::Git) return failure;
  const std::string& told = output;
  if (names_own_refusal(told)) return told == failure.message ? failure : failure.with_message(told);
  // A refusing hook makes Git exit with 1; Git's own fatal errors exit with 128.
  if (failure.exit_code != 1 || names_own_refusal(failure.message) || names_own_refusal(failure.git_stderr))
    return failure;
  auto hook = trace.refusing_hook();
  if (!hook) return failure;
  const std::string sentence = "El hook " + *hook + " rechazó el commit.";
  // A hook that wrote nothing leaves the runner's placeholder as the message: no detail then.
  const std::string detail = trim(failure.git_stderr).empty() ? std::string() : trim(failure.message);
  return failure.explained(sentence, detail);
}

}  // namespace

Result<std::string> create_commit(std::string_view root, const std::string& message, const std::string& name,
                                  const std::string& email, GitRunner& git) {
  std::string text = trim(message);
  switch (check_message(text, 500)) {
    case MessageCheck::Empty:
      return Err(ErrKind::Validation, kEmptyMessage);
    case MessageCheck::TooLong:
      return Err(ErrKind::Validation, "El mensaje del commit no puede superar 500 caracteres.");
    case MessageCheck::Ok:
      break;
  }
  std::string author = trim(name);
  std::string address = trim(email);
  if (auto valid = validate_commit_identity(author, address); !valid) return valid.err();
  IndexWriteTurn turn(root);
  const HookTrace trace;
  EnvPairs env = {{"GIT_AUTHOR_NAME", author},
                  {"GIT_AUTHOR_EMAIL", address},
                  {"GIT_COMMITTER_NAME", author},
                  {"GIT_COMMITTER_EMAIL", address}};
  for (auto& pair : trace.environment()) env.push_back(std::move(pair));
  // Git's standard output kept apart: what there is to commit is told there.
  auto committed =
      operations::run_operation(git, GitCall{std::string(root), {"commit", kVerbatim, "-m", text}, std::move(env)});
  if (!committed.result) return commit_refusal(committed.result.err(), committed.output, trace);
  return trim_git_output(std::move(committed.result));
}

Result<std::string> edit_commit_message(const std::string& root, const std::string& commit_hash,
                                        const std::string& message, GitRunner& git) {
  if (auto identity = require_commit_identity(root, git); !identity) return identity.err();
  if (auto hash = validate_commit_hash(commit_hash); !hash) return hash.err();
  std::string text = trim(message);
  switch (check_message(text, 65536)) {
    case MessageCheck::Empty:
      return Err(ErrKind::Validation, kEmptyMessage);
    case MessageCheck::TooLong:
      return Err(ErrKind::Validation, "El mensaje del commit no puede superar 65.536 caracteres.");
    case MessageCheck::Ok:
      break;
  }
  IndexWriteTurn turn(root);
  auto head = run_git(git, root, {"rev-parse", "HEAD"});
  if (!head) return head.err();
  auto target = run_git(git, root, {"rev-parse", commit_hash});
  if (!target) return target.err();
  if (trim(head.value()) != trim(target.value()))
    return Err(ErrKind::Validation, "Solo puedes editar el mensaje del commit más reciente de la rama actual.");
  // Verbatim keeps the text as it comes: the message ends with its line's newline, as Git's
  // own messages do.
  const std::string input = text + "\n";
  const HookTrace trace;
  auto amended = operations::run_operation(
      git,
      GitCall{std::string(root), {"commit", "--amend", "--only", kVerbatim, "-F", "-"}, trace.environment(), input});
  if (!amended.result) return commit_refusal(amended.result.err(), amended.output, trace);
  return trim_git_output(std::move(amended.result));
}

}  // namespace tw::git
