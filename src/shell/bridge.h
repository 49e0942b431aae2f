// The page bridge: pages call commands and facilities by name through one script message
// handler with a reply; the backend sends events to pages.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace tw {

class DesktopApp;

inline constexpr const char* kBridgeHandler = "tarnwick";

// Adds the page-side runtime and the message handler to a window's content manager.
void install_bridge(DesktopApp& app, WebKitUserContentManager* manager, const std::string& label);

// Delivers an event to the page shown in view; the payload is JSON text.
void dispatch_event(WebKitWebView* view, const std::string& event, const std::string& payload_json);

// The script that hands the page a run of a call's answer: [call, field, items] to the
// runtime's receiver, which the engine reads as JSON straight into values. Items that name
// "__proto__" go as a text the page parses: in a script that key would set an object's
// prototype instead of being one of its fields.
std::string answer_run_script(std::string_view call, std::string_view field, std::string_view items);

// The page-side runtime for a window, with the run key and the window label in it.
std::string bridge_script(const std::string& key, const std::string& label);

}  // namespace tw
