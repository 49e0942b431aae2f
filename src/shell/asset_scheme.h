// The web context: persistent page storage, and the scheme that serves the embedded
// interface with its content security policy.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace tw {

class DesktopApp;

// How often the page's process measures its own memory, in seconds.
inline constexpr double kPageMemoryPollSeconds = 120;

// The engine's switch that keeps its monitor of the system's memory from starting.
inline constexpr const char* kMemoryMonitorSwitch = "WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR";

WebKitWebContext* create_web_context(DesktopApp& app);

// "tarnwick://localhost/index.html" for "/index.html".
std::string asset_uri(std::string_view path);

// True for an address served by the asset scheme.
bool is_asset_uri(std::string_view uri);

}  // namespace tw
