#include "git/working_tree/commit.h"

#include "core/text.h"
#include "git/index_writes.h"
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
  return trim_git_output(run_git(git, GitCall{std::string(root),
                                              {"commit", kVerbatim, "-m", text},
                                              {{"GIT_AUTHOR_NAME", author},
                                               {"GIT_AUTHOR_EMAIL", address},
                                               {"GIT_COMMITTER_NAME", author},
                                               {"GIT_COMMITTER_EMAIL", address}}}));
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
  return trim_git_output(
      run_git(git, GitCall{std::string(root), {"commit", "--amend", "--only", kVerbatim, "-F", "-"}, {}, input}));
}

}  // namespace tw::git
