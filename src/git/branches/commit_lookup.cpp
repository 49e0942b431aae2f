#include "git/branches/commit_lookup.h"

#include "core/text.h"
#include "git/failure_sentences.h"
#include "git/runner.h"

namespace tw::git {

Result<std::string> resolve_commit_hash(std::string_view root, std::string_view text, GitRunner& git) {
  auto full = run_git(git, root, {"rev-parse", "--verify", std::string(text) + "^{commit}"});
  if (!full) return missing_commit_kind(root, text, full.err(), git);
  std::string hash = trim(full.value());
  std::string prefix(text);
  for (char& c : prefix) c = static_cast<char>(c >= 'A' && c <= 'F' ? c + 32 : c);
  if (hash.compare(0, prefix.size(), prefix) != 0)
    return Err(ErrKind::Validation, "«" + std::string(text) + "» nombra otra referencia además de un commit.");
  return hash;
}

Err missing_commit_kind(std::string_view root, std::string_view commit, const Err& failure, GitRunner& git) {
  if (!failure.from_git || failure.kind != ErrKind::Git) return failure;
  if (git_succeeds(git, root, {"cat-file", "-e", std::string(commit) + "^{commit}"})) return failure;
  return explained_as(failure, ErrKind::NotFound);
}

}  // namespace tw::git
