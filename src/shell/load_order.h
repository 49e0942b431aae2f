// The order in which the windows' pages load at start: the shown page first, the hidden ones
// once it has drawn, so their web processes do not compete with it for the processor.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace tw {

// Runs `then` once on the main thread: after the view's page has loaded and drawn a frame, or
// after `at_most_ms` milliseconds, whichever comes first.
void after_first_frame(WebKitWebView* view, std::function<void()> then, guint at_most_ms);

}  // namespace tw
