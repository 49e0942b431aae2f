/*
 * Builds the message for an unreadable destination folder and asks Git, run in the new folder, for
 * the top level of its work tree.
 */
#include "git/created_repository.h"

#include "core/text.h"
#include "git/runner.h"

namespace tw::git {

std::string destination_read_error(const std::error_code& error) {
  return "No se pudo revisar la carpeta destino: " + error.message();
}

Result<std::string> resolve_created_repository_root(const std::string& folder, GitRunner& git) {
  auto out = run_git(git, folder, {"rev-parse", "--show-toplevel"});
  if (!out) return out.err();
  // Git ends the path with a newline.
  std::string root = tw::trim(out.value());
  if (root.empty()) return Err(ErrKind::Git, "Git no devolvió la raíz del repositorio creado.");
  return root;
}

}  // namespace tw::git
