// When a page first draws, read from the page's own paint timing, for the start-up benchmarks.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace tw {

// Once the view's page has loaded, writes the start-up timing marks "first-paint" and
// "first-contentful-paint" of this label (see startup/timing.h). Does nothing unless start-up
// timing is enabled.
void watch_first_paint(WebKitWebView* view, const std::string& label);

}  // namespace tw
