/*
 * Builds the backend's file paths by joining fixed names onto the local application data folder; a
 * failed folder lookup is passed up through each function.
 */
#include "command/app_paths.h"

#include "platform/known_folders.h"

namespace tw {
namespace {
std::string join(const std::string& folder, std::string_view name) {
  std::string out = folder;
  // Adds a slash only when missing: "/data" and "/data/" both give "/data/repositories.json".
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}
}  // namespace

Result<std::string> app_data_dir() {
  auto base = platform::local_app_data_folder();
  if (!base) return base.err().with_message("No se pudo localizar la configuración local: " + base.error());
  return join(base.value(), kAppIdentifier);
}

Result<std::string> database_path() {
  auto dir = app_data_dir();
  if (!dir) return dir;
  return join(dir.value(), "mosslantern.sqlite3");
}

Result<std::string> saved_repositories_path() {
  auto dir = app_data_dir();
  if (!dir) return dir;
  return join(dir.value(), "repositories.json");
}

}  // namespace tw
