// The fixed description of the desktop application: identity, windows, the content
// security policy and the updater settings. Constant data; built once at start.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "updater/release_channel.h"

namespace tw {

struct WindowConfig {
  std::string label;
  std::string page;  // path inside the embedded interface
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;  // 0: not set
  int min_height = 0;
  bool visible = true;
  bool center = false;
  bool decorations = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool skip_taskbar = false;
  bool has_background = false;
  std::uint8_t background[4] = {0, 0, 0, 0};  // RGBA
  bool focus = true;
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string public_key;
  std::string windows_install_mode;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string description;
  std::string package_name;
  std::vector<WindowConfig> windows;  // in creation order
  std::string csp;                    // the policy, script hashes included
  std::vector<std::string> bundle_icons;
  UpdaterConfig updater;
};

// Hosts the policy names; the asset scheme is the pages' own origin.
inline constexpr std::string_view kAssetScheme = "tarnwick";
inline constexpr std::string_view kAssetHost = "localhost";
inline constexpr std::string_view kUpdateHost = updater::kUpdateHost;

// The policy text with the given script hash sources added to script-src.
std::string content_security_policy(std::span<const std::string_view> script_hashes);

AppConfig build_app_config(std::span<const std::string_view> script_hashes);

}  // namespace tw
