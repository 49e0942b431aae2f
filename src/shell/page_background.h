// A hidden window's first frame in its page's colours.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// The longest a window about to be shown waits for its page's background.
inline constexpr unsigned kPageBackgroundBoundMs = 250;

// The colour of a CSS computed colour ("rgb(237, 235, 228)"), when it is opaque; a
// transparent or unreadable one is none.
std::optional<GdkRGBA> opaque_page_colour(std::string_view css);

// Reads the background the view's page draws (its body's computed background, the theme's),
// gives it to the view, so the window's first frame after it is shown already has it, and
// calls `done` on the main thread, also when the page cannot tell. `label` names the window in
// the start-up timing marks. Main thread only.
void take_page_background(WebKitWebView* view, std::string_view label, std::function<void()> done);

}  // namespace tw
