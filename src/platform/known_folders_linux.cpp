#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/known_folders.h"

namespace tw::platform {
namespace {

bool absolute(const char* value) { return value != nullptr && value[0] == '/'; }

bool is_folder(const char* path) {
  std::error_code ignored;
  return std::filesystem::is_directory(path, ignored);
}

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
  // The session names its desktop in ~/.config/user-dirs.dirs ("$HOME/Escritorio" on a Spanish
  // system), which GLib reads; without that file GLib answers $HOME/Desktop.
  const gchar* named = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
  if (absolute(named) && is_folder(named)) return std::string(named);
  // A desktop that is not there would make the first clone fail: the home folder is.
  return home_folder();
}

}  // namespace tw::platform
