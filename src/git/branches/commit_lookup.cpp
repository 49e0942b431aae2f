#include "git/branches/commit_lookup.h"

#include "core/text.h"
#include "git/runner.h"

namespace tw::git {

Result<std::string> resolve_commit_hash(std::string_view root, std::string_view text, GitRunner& git) {
  auto full = run_git(git, root, {"rev-parse", "--verify", std::string(text) + "^{commit}"});
  if (!full) return full.err();
  std::string hash = trim(full.value());
  std::string prefix(text);
  for (char& c : prefix) c = static_cast<char>(c >= 'A' && c <= 'F' ? c + 32 : c);
  if (hash.compare(0, prefix.size(), prefix) != 0)
    return Err(ErrKind::Validation, "«" + std::string(text) + "» nombra otra referencia además de un commit.");
  return hash;
}

}  // namespace tw::git
