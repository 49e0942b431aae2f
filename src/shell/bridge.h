// The page bridge: pages call commands and facilities by name through one script message
// handler with a reply; the backend sends events to pages.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace tw {

class DesktopApp;

inline constexpr const char* kBridgeHandler = "tarnwick";

// Adds the page-side runtime and the message handler to a window's content manager.
void install_bridge(DesktopApp& app, WebKitUserContentManager* manager, const std::string& label);

// Delivers an event to the page shown in view; the payload is JSON text.
void dispatch_event(WebKitWebView* view, const std::string& event, const std::string& payload_json);

// The page-side runtime for a window, with the run key and the window label in it. Injected
// into the top frame only, before any page script: it takes every built-in it relies on at
// that moment, so page code that replaces them later never sees the key nor reaches a call's
// records.
std::string bridge_script(const std::string& key, const std::string& label);

}  // namespace tw
