// Where the updater looks and whom it trusts: the endpoint and the public key of the
// application configuration, the running version, this platform and the file to replace.
// TARNWICK_UPDATER_ENDPOINT and TARNWICK_UPDATER_PUBLIC_KEY replace the configured endpoint
// and key (a local test service); the endpoint must still pass the address check.
#pragma once

#include <string>

namespace tw::updater {

struct UpdaterSettings {
  std::string endpoint;
  std::string public_key;  // the minisign key file in Base64, as the configuration keeps it
  std::string current_version;
  std::string platform;
  std::string target;  // the executable an install replaces; empty: the running one
};

UpdaterSettings configured_settings();

}  // namespace tw::updater
