#include "shell/paint_timing.h"

#include <cstdio>

#include "startup/timing.h"

namespace tw {
namespace {

// Resolves with "FIRST_PAINT FIRST_CONTENTFUL_PAINT" in milliseconds since the epoch (0 when
// the page has not drawn within five seconds).
constexpr const char* kPaintScript = R"JS(
return await new Promise((resolve) => {
  const at = (name) => {
    const entry = performance.getEntriesByName(name)[0];
    return entry ? performance.timeOrigin + entry.startTime : 0;
  };
  const done = () => at('first-contentful-paint') > 0;
  const answer = () => resolve(`${at('first-paint')} ${at('first-contentful-paint')}`);
  if (done()) return answer();
  const observer = new PerformanceObserver(() => { if (done()) { observer.disconnect(); answer(); } });
  observer.observe({ type: 'paint', buffered: true });
  setTimeout(() => { observer.disconnect(); answer(); }, 5000);
});
)JS";

struct Watch {
  std::string label;
  gulong handler = 0;
};

void on_paint_read(GObject* source, GAsyncResult* result, gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value != nullptr) {
    char* text = jsc_value_to_string(value);
    double first_paint = 0;
    double contentful = 0;
    if (text != nullptr && std::sscanf(text, "%lf %lf", &first_paint, &contentful) == 2) {
      // WebKitGTK records only the contentful paint; a mark that never came is left out.
      if (first_paint > 0) startup::timing_mark(watch->label, "first-paint", first_paint);
      if (contentful > 0) startup::timing_mark(watch->label, "first-contentful-paint", contentful);
    }
    g_free(text);
    g_object_unref(value);
  } else if (error != nullptr) {
    g_error_free(error);
  }
  delete watch;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) startup::timing_mark(watch->label, "committed", startup::epoch_ms_now());
  if (event != WEBKIT_LOAD_FINISHED) return;
  startup::timing_mark(watch->label, "loaded", startup::epoch_ms_now());
  g_signal_handler_disconnect(view, watch->handler);
  webkit_web_view_call_async_javascript_function(view, kPaintScript, -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_paint_read, watch);
}

}  // namespace

void watch_first_paint(WebKitWebView* view, const std::string& label) {
  if (!startup::timing_enabled()) return;
  auto* watch = new Watch{label};
  watch->handler = g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), watch);
}

}  // namespace tw
