#include "desktop/repository_openers.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text.h"
#include "git/status.h"
#include "git/validators.h"
#include "platform/desktop_opener.h"
#include "platform/git_lookup.h"

namespace tw::desktop {
namespace {

std::string system_text(int code) { return ::strerror(code); }

// The system's text of why a path could not be looked at: a path that is not there, or one
// that could not be read.
Err path_failure(int code) {
  return Err(code == ENOENT || code == ENOTDIR ? ErrKind::NotFound : ErrKind::Io, system_text(code));
}

// The absolute path with every link resolved, or the system's text of why not.
Result<std::string> canonical(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path_failure(errno);
  std::string out = real;
  ::free(real);
  return out;
}

// Whether `path` is `folder` or lies below it, compared part by part.
bool is_inside(const std::string& path, const std::string& folder) {
  if (path == folder) return true;
  const std::string prefix = folder == "/" ? folder : folder + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

std::string parent_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The path itself when it exists, else its nearest existing parent folder. A path the
// system refuses to look at (no permission) counts as existing.
Result<std::string> nearest_existing(std::string path) {
  while (true) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return path;
    const int code = errno;
    if (code != ENOENT && code != ENOTDIR) {
      if (code == EACCES) return path;
      return path_failure(code);
    }
    std::string parent = parent_of(path);
    if (parent.empty() || parent == path) return Err(ErrKind::NotFound, "No se encontró la carpeta del archivo.");
    path = std::move(parent);
  }
}

Result<std::string> canonical_repository_folder(const std::string& root, git::GitRunner& git) {
  auto status = git::read_repository_status(root, git);
  if (!status) return status.err();
  auto folder = canonical(status.value().root);
  if (!folder) return folder.err().with_message("No se pudo resolver la carpeta del repositorio: " + folder.error());
  return folder;
}

}  // namespace

const Launcher& system_launcher() {
  static const Launcher launcher{&platform::open_with_default_handler, &platform::open_with_program,
                                 &platform::reveal_in_file_manager};
  return launcher;
}

Status open_repository_in_editor(const std::string& root, const std::string& editor_path, git::GitRunner& git,
                                 const Launcher& launcher) {
  auto folder = canonical_repository_folder(root, git);
  if (!folder) return folder.err();
  const std::string editor = trim(editor_path);
  if (editor.empty() || editor.front() != '/') return Err(ErrKind::Validation, "Selecciona una ruta absoluta al IDE.");
  auto program = canonical(editor);
  if (!program) return Err(ErrKind::NotFound, "El IDE seleccionado ya no está disponible: " + program.error());
  // Only an executable regular file may be started; the launcher's own path is started so a
  // program that reads the name it was called by (a snap or Flatpak launcher) still works.
  if (!platform::is_executable_file(program.value()))
    return Err(ErrKind::Validation, "La ruta seleccionada no es un ejecutable de IDE válido.");
  if (auto started = launcher.open_with(editor, folder.value()); !started)
    return started.err().with_message("No se pudo iniciar el IDE seleccionado: " + started.error());
  return ok_status();
}

Status open_repository_folder(const std::string& root, git::GitRunner& git, const Launcher& launcher) {
  auto folder = canonical_repository_folder(root, git);
  if (!folder) return folder.err();
  if (auto opened = launcher.open_default(folder.value()); !opened)
    return opened.err().with_message("No se pudo abrir la carpeta del repositorio: " + opened.error());
  return ok_status();
}

Status open_repository_file(const std::string& root, const std::string& file_path, bool show_in_folder,
                            const Launcher& launcher) {
  if (auto valid = git::validate_relative_path(file_path); !valid) return valid.err();
  auto folder = canonical(root);
  if (!folder) return Err(ErrKind::RepositoryUnavailable, "El repositorio ya no está disponible.");
  std::string target = folder.value() + "/" + file_path;
  if (show_in_folder) {
    auto existing = nearest_existing(target);
    if (!existing) return existing.err();
    target = std::move(existing).value();
  }
  auto real = canonical(target);
  if (!real)
    return Err(ErrKind::NotFound,
               "El archivo no existe en tu copia local. Puedes consultar su versión histórica con Abrir diff.");
  if (!is_inside(real.value(), folder.value()))
    return Err(ErrKind::Validation, "La ruta del archivo está fuera del repositorio.");
  struct stat info {};
  if (::stat(real.value().c_str(), &info) != 0)
    return Err(ErrKind::NotFound,
               "El archivo no existe en tu copia local. Puedes consultar su versión histórica con Abrir diff.");
  // Only regular files are handed to their default application; a folder, a pipe or a device
  // is only shown in the file manager.
  const bool is_folder = S_ISDIR(info.st_mode);
  if (!S_ISREG(info.st_mode) && !show_in_folder)
    return Err(ErrKind::Validation, "La ruta seleccionada no corresponde a un archivo local.");
  Status launched =
      (!is_folder && show_in_folder) ? launcher.reveal(real.value()) : launcher.open_default(real.value());
  if (!launched) return launched.err().with_message("No se pudo abrir la ubicación local: " + launched.error());
  return ok_status();
}

}  // namespace tw::desktop
