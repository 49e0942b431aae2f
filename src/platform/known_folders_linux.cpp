#include <cstdlib>
#include <string_view>

#include "platform/known_folders.h"

namespace tw::platform {
namespace {

bool absolute(const char* value) { return value != nullptr && value[0] == '/'; }

Result<std::string> home_folder() {
  const char* home = std::getenv("HOME");
  if (!absolute(home)) return Err(ErrKind::NotFound, "la variable HOME no contiene una ruta absoluta");
  std::string path(home);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

Result<std::string> local_app_data_folder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); absolute(xdg)) return std::string(xdg);
  auto home = home_folder();
  if (!home) return home;
  return home.value() + "/.local/share";
}

Result<std::string> desktop_folder() {
  if (const char* xdg = std::getenv("XDG_DESKTOP_DIR"); absolute(xdg)) return std::string(xdg);
  auto home = home_folder();
  if (!home) return home;
  return home.value() + "/Desktop";
}

}  // namespace tw::platform
