#include "shell/window_close.h"

#include <string>

#include "shell/first_of.h"

namespace tw {
namespace {

// A page without listeners, or one still loading, lets the close go on at once.
std::string before_close_script() {
  return std::string(R"JS(const waits = [];
const detail = Object.freeze({ waitUntil: (work) => { waits.push(Promise.resolve(work).catch(() => undefined)); } });
window.dispatchEvent(new CustomEvent(")JS") +
         kBeforeCloseEvent + R"JS(", { detail }));
await Promise.all(waits);)JS";
}

// Waits for the page's answer, at most for the time given.
class PageSaves final : public FirstOf {
 public:
  using FirstOf::FirstOf;

 private:
  void on_timed_out() override { g_printerr("tarnwick: the page's saves did not finish before the window closed\n"); }
};

void on_page_settled(GObject* source, GAsyncResult* result, gpointer data) {
  auto* p = static_cast<PageSaves*>(data);
  GError* error = nullptr;
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error))
    g_object_unref(value);
  if (error != nullptr) {
    g_printerr("tarnwick: the page could not finish its saves before closing: %s\n", error->message);
    g_error_free(error);
  }
  p->fire();
  p->release();
}

}  // namespace

void after_page_saves(WebKitWebView* view, std::function<void()> then, guint at_most_ms) {
  auto* p = new PageSaves(std::move(then), at_most_ms, 1);
  static const std::string script = before_close_script();
  webkit_web_view_call_async_javascript_function(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_page_settled, p);
}

}  // namespace tw
