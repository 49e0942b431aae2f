#include "git/worktrees/worktree_paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "command/path_arguments.h"
#include "core/text.h"

namespace tw::git {
namespace {

namespace fs = std::filesystem;

// The folder as the file system knows it; a path that does not exist yet keeps its missing
// tail, cleaned of "." parts and of a trailing slash.
std::string comparable(std::string_view path) {
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(fs::path(path), ec);
  if (ec) resolved = fs::path(path).lexically_normal();
  std::string text = resolved.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Whether the folder has no entry. A listing that cannot be opened is reported; a first
// entry that cannot be read counts as an entry, so the folder is not taken.
Result<bool> folder_is_empty(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr)
    return Err(ErrKind::Io, "No se pudo revisar la carpeta del worktree: " +
                                std::error_code(errno, std::system_category()).message());
  bool empty = true;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      empty = errno == 0;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      empty = false;
      break;
    }
  }
  ::closedir(dir);
  return empty;
}

}  // namespace

Result<std::string> check_worktree_path(std::string_view path) {
  std::string trimmed = trim(path);
  if (trimmed.empty()) return Err(ErrKind::Validation, "Elige una carpeta para el worktree.");
  if (!is_absolute_path(trimmed))
    return Err(ErrKind::Validation, "La ubicación del worktree debe ser una ruta absoluta.");
  for (std::string_view part : split(trimmed, '/'))
    if (part == "..") return Err(ErrKind::Validation, "La ubicación del worktree no puede contener segmentos «..».");
  return trimmed;
}

bool same_worktree_path(std::string_view left, std::string_view right) { return comparable(left) == comparable(right); }

Result<GitWorktree> find_registered_worktree(std::string_view root, std::string_view path, GitRunner& git) {
  auto checked = check_worktree_path(path);
  if (!checked) return checked.err();
  auto worktrees = read_worktrees(root, git);
  if (!worktrees) return worktrees.err();
  for (GitWorktree& worktree : worktrees.value())
    if (same_worktree_path(worktree.path, checked.value())) return std::move(worktree);
  return Err(ErrKind::NotFound, "La ubicación seleccionada no pertenece a un worktree de este repositorio.");
}

Result<std::string> validate_new_worktree_location(std::string_view root, std::string_view path, GitRunner& git) {
  auto checked = check_worktree_path(path);
  if (!checked) return checked.err();
  const std::string& location = checked.value();
  auto worktrees = read_worktrees(root, git);
  if (!worktrees) return worktrees.err();
  for (const GitWorktree& worktree : worktrees.value())
    if (same_worktree_path(worktree.path, location))
      return Err(ErrKind::Validation, "Ya existe un worktree registrado en esa ubicación.");

  struct stat link {};
  if (::lstat(location.c_str(), &link) != 0) {
    const fs::path parent = fs::path(location).parent_path();
    if (parent.empty() || parent == fs::path(location)) return location;
    struct stat info {};
    if (::stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
      return Err(ErrKind::Validation, "La carpeta padre del worktree no existe.");
    return location;
  }
  if (S_ISLNK(link.st_mode))
    return Err(ErrKind::Validation, "La ubicación del worktree no puede ser un enlace simbólico.");
  if (!S_ISDIR(link.st_mode)) return Err(ErrKind::Validation, "La ubicación del worktree debe ser una carpeta.");
  auto empty = folder_is_empty(location);
  if (!empty) return empty.err();
  if (!empty.value())
    return Err(ErrKind::Validation, "La carpeta elegida para el worktree debe estar vacía o no existir.");
  return location;
}

}  // namespace tw::git
