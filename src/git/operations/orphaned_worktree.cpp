#include "git/operations/orphaned_worktree.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace tw::git::operations {

Status remove_orphaned_worktree(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::remove_all(fs::path(folder), error);
  if (error) return Err(ErrKind::Io, "No se pudo eliminar el worktree temporal: " + error.message());
  // Only ever removes an empty folder: another operation of the repository keeps it.
  ::rmdir(fs::path(folder).parent_path().c_str());
  return ok_status();
}

}  // namespace tw::git::operations
