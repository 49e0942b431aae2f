/*
 * Answers questions about one remote by reading the whole list again on each call, so nothing is
 * cached between calls. A failed listing comes back as its own error and is never taken for a
 * missing remote.
 */
#include "git/remotes/remote_lookup.h"

#include <string>

namespace tw::git {

Result<bool> remote_exists(std::string_view root, std::string_view name, GitRunner& git) {
  auto remotes = read_remotes(root, git);
  if (!remotes) return remotes.err();
  for (const GitRemote& remote : remotes.value())
    if (remote.name == name) return true;
  return false;
}

Result<GitRemote> find_remote_by_name(std::string_view root, std::string_view name, GitRunner& git) {
  auto remotes = read_remotes(root, git);
  if (!remotes) return remotes.err();
  // The loop variable is not const so that the match can be moved out of this local list.
  for (GitRemote& remote : remotes.value())
    if (remote.name == name) return std::move(remote);
  return Err(ErrKind::NotFound, "No se encontró el remoto Git `" + std::string(name) + "`.");
}

Status require_remote(std::string_view root, std::string_view name, GitRunner& git) {
  auto exists = remote_exists(root, name, git);
  if (!exists) return exists.err();
  if (!exists.value()) return Err(ErrKind::NotFound, "El remoto «" + std::string(name) + "» no existe.");
  return ok_status();
}

}  // namespace tw::git
