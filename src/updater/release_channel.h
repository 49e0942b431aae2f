// Where this build looks for updates and whom it trusts: the update service, the channel's
// manifest address and the public half of the update signing key (minisign format). The
// application configuration lists them; the updater reads them from here.
#pragma once

#include <string>
#include <string_view>

namespace tw::updater {

inline constexpr std::string_view kUpdateHost = "updates.tarnwick.app";

// Empty: no release signing key is configured yet.
inline constexpr std::string_view kUpdatePublicKey = "";

inline std::string update_endpoint() {
  return "https://" + std::string(kUpdateHost) + "/beta/channels/beta/updater/latest.json";
}

}  // namespace tw::updater
