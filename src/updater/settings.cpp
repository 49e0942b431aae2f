/*
 * Fills the updater's settings from compiled-in constants and then applies the environment
 * overrides; target stays empty, so the running executable is the one replaced.
 */
#include "updater/settings.h"

#include <cstdlib>

#include "core/version.h"
#include "updater/manifest.h"
#include "updater/release_channel.h"

namespace tw::updater {

UpdaterSettings configured_settings() {
  UpdaterSettings settings;
  settings.endpoint = update_endpoint();
  settings.public_key = std::string(kUpdatePublicKey);
  settings.current_version = std::string(kVersion);
  settings.platform = std::string(current_platform());
  // A variable set to an empty string counts as unset and leaves the configured value in place.
  if (const char* endpoint = std::getenv("TARNWICK_UPDATER_ENDPOINT"); endpoint != nullptr && *endpoint != '\0')
    settings.endpoint = endpoint;
  if (const char* key = std::getenv("TARNWICK_UPDATER_PUBLIC_KEY"); key != nullptr && *key != '\0')
    settings.public_key = key;
  return settings;
}

}  // namespace tw::updater
