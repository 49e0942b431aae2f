#include "shell/page_background.h"

#include <string>

#include "startup/timing.h"

namespace tw {
namespace {

constexpr const char* kBodyBackground =
    "(() => { const body = document.body; return body ? getComputedStyle(body).backgroundColor : ''; })()";

constexpr const char* kShellWorld = "tarnwick-shell";

struct Reading {
  WebKitWebView* view;
  std::string label;
  std::function<void()> done;
};

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
  auto* reading = static_cast<Reading*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value != nullptr) {
    if (jsc_value_is_string(value)) {
      char* text = jsc_value_to_string(value);
      if (auto colour = opaque_page_colour(text)) {
        webkit_web_view_set_background_color(reading->view, &*colour);
        char mark[32];
        g_snprintf(mark, sizeof mark, "background:#%02x%02x%02x", static_cast<unsigned>(colour->red * 255 + 0.5),
                   static_cast<unsigned>(colour->green * 255 + 0.5), static_cast<unsigned>(colour->blue * 255 + 0.5));
        startup::timing_mark(reading->label, mark, startup::epoch_ms_now());
      }
      g_free(text);
    }
    g_object_unref(value);
  }
  if (error != nullptr) g_error_free(error);
  reading->done();
  g_object_unref(reading->view);
  delete reading;
}

}  // namespace

std::optional<GdkRGBA> opaque_page_colour(std::string_view css) {
  std::string text(css);
  GdkRGBA colour{};
  if (text.empty() || !gdk_rgba_parse(&colour, text.c_str()) || colour.alpha < 1.0) return std::nullopt;
  return colour;
}

void take_page_background(WebKitWebView* view, std::string_view label, std::function<void()> done) {
  auto* reading = new Reading{WEBKIT_WEB_VIEW(g_object_ref(view)), std::string(label), std::move(done)};
  // In a world of its own: the page's scripts share the document but not their globals with it.
  webkit_web_view_evaluate_javascript(view, kBodyBackground, -1, kShellWorld, nullptr, nullptr, on_read, reading);
}

}  // namespace tw
