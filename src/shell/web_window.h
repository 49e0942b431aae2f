// One native window showing one page of the embedded interface.
#pragma once

#include <webkit2/webkit2.h>

#include "app/app_config.h"

namespace tw {

class DesktopApp;

struct WebWindow {
  GtkWindow* window;
  WebKitWebView* view;
};

// Creates the window and its view; the page is loaded separately with load_page.
// With `related`, the page runs in that view's web process instead of one of its own.
WebWindow make_web_window(DesktopApp& app, WebKitWebContext* context, const WindowConfig& config,
                          WebKitWebView* related);

void load_page(WebKitWebView* view, const WindowConfig& config);

}  // namespace tw
