// Remote control by WebKitWebDriver, allowed only when started with --automation.
#pragma once

#include <webkit2/webkit2.h>

namespace tw {
class DesktopApp;
void enable_automation(DesktopApp& app, WebKitWebContext* context);
}  // namespace tw
