#include "updater/settings.h"

#include <cstdlib>

#include "app/app_config.h"
#include "updater/manifest.h"

namespace tw::updater {

UpdaterSettings configured_settings() {
  const AppConfig config = build_app_config({});
  UpdaterSettings settings;
  settings.endpoint = config.updater.endpoints.empty() ? std::string() : config.updater.endpoints.front();
  settings.public_key = config.updater.public_key;
  settings.current_version = config.version;
  settings.platform = std::string(current_platform());
  if (const char* endpoint = std::getenv("TARNWICK_UPDATER_ENDPOINT"); endpoint != nullptr && *endpoint != '\0')
    settings.endpoint = endpoint;
  if (const char* key = std::getenv("TARNWICK_UPDATER_PUBLIC_KEY"); key != nullptr && *key != '\0')
    settings.public_key = key;
  return settings;
}

}  // namespace tw::updater
