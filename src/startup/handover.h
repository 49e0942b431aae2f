// Replacing the start-up window with the main window once both pages are ready, or when
// the fallback forces it; ending the process when the start-up window is closed early.
#pragma once

#include <chrono>
#include <string_view>

#include "command/app_handle.h"
#include "core/result.h"

namespace tw::startup {

inline constexpr std::string_view kMainLabel = "main";
inline constexpr std::string_view kStartupLabel = "startup";
inline constexpr std::chrono::seconds kFallbackDelay{15};

// Shows "main", closes "startup", focuses "main". With force, both pages count as ready.
Status finish_startup(AppHandle& app, bool force);

// Set-up hook: starts the fallback thread that forces the hand-over after `delay`.
void setup_app(AppHandle& app, std::chrono::milliseconds delay = kFallbackDelay);

// The window the user sees now: "main" once the hand-over has begun, "startup" before.
std::string_view front_window_label(AppHandle& app);

// Window-event hook for a close request: quits when "startup" closes before the hand-over.
void handle_startup_window_close(AppHandle& app, std::string_view label);

}  // namespace tw::startup
