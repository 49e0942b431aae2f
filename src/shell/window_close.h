// Closing a window without losing what its page still has to save: the page is told the
// window is closing and may hold the close until its pending saves have answered.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace tw {

// The DOM event the page receives on the window object. Its detail has `waitUntil(promise)`;
// the close waits until every promise given to it has settled.
inline constexpr const char* kBeforeCloseEvent = "tarnwick:before-close";

// Runs `then` once on the main thread: after the page in `view` has settled what it held the
// close for, or after `at_most_ms` milliseconds, whichever comes first.
void after_page_saves(WebKitWebView* view, std::function<void()> then, guint at_most_ms);

}  // namespace tw
