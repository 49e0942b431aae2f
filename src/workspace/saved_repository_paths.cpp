#include "workspace/saved_repository_paths.h"

#include <sys/stat.h>

#include <string>

namespace tw::workspace {
namespace {

// C0 controls, DEL, and U+0080 to U+009F (the C1 controls) as UTF-8.
bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
  }
  return false;
}

}  // namespace

Status check_saved_repository_path(std::string_view path) {
  if (has_control_character(path))
    return Err(ErrKind::Validation, "La ruta del repositorio contiene caracteres de control y no se puede guardar.");
  struct stat info {};
  if (::stat(std::string(path).c_str(), &info) != 0)
    return Err(ErrKind::NotFound, "La carpeta del repositorio no existe y no se puede guardar.");
  if (!S_ISDIR(info.st_mode))
    return Err(ErrKind::Validation, "Solo se pueden guardar carpetas de repositorio, no archivos.");
  return ok_status();
}

bool is_listable_saved_path(std::string_view path) {
  if (path.empty() || path.front() != '/' || has_control_character(path)) return false;
  struct stat info {};
  return ::stat(std::string(path).c_str(), &info) != 0 || S_ISDIR(info.st_mode);
}

}  // namespace tw::workspace
