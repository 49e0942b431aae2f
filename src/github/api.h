// Where the GitHub client sends its requests, where it reads and writes the stored sign-in,
// and which clock it judges token expiry by. The commands use the public API, the system's
// secret store and the system clock; tests point the root at a server on 127.0.0.1 and may
// hand in a store of their own and a fixed clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "credentials/session_refresh.h"
#include "platform/secret_store.h"

namespace tw::github {

// GitHub's public REST API root.
inline constexpr std::string_view kPublicApiRoot = "https://api.github.com/";

struct GitHubApi {
  std::string root = std::string(kPublicApiRoot);
  const platform::SecretStore* store = &platform::system_secret_store();
  std::function<std::uint64_t()> clock = credentials::unix_now;  // Unix seconds, 0 before 1970

  const platform::SecretStore& secrets() const { return *store; }
  std::uint64_t now() const { return clock(); }
};

}  // namespace tw::github
