#include "shell/window_close.h"

#include <string>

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

struct Pending {
  std::function<void()> then;
  guint timeout = 0;
  int refs = 2;  // the timeout and the page's answer
};

void release(Pending* p) {
  if (--p->refs == 0) delete p;
}

// Runs `then` the first time either side gets here.
void fire(Pending* p) {
  if (!p->then) return;
  auto then = std::move(p->then);
  p->then = nullptr;
  if (p->timeout != 0) {
    g_source_remove(p->timeout);
    p->timeout = 0;
    release(p);
  }
  then();
}

void on_page_settled(GObject* source, GAsyncResult* result, gpointer data) {
  auto* p = static_cast<Pending*>(data);
  GError* error = nullptr;
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error))
    g_object_unref(value);
  if (error != nullptr) {
    g_printerr("tarnwick: the page could not finish its saves before closing: %s\n", error->message);
    g_error_free(error);
  }
  fire(p);
  release(p);
}

gboolean on_timeout(gpointer data) {
  auto* p = static_cast<Pending*>(data);
  p->timeout = 0;
  g_printerr("tarnwick: the page's saves did not finish before the window closed\n");
  fire(p);
  release(p);
  return G_SOURCE_REMOVE;
}

}  // namespace

void after_page_saves(WebKitWebView* view, std::function<void()> then, guint at_most_ms) {
  auto* p = new Pending{std::move(then)};
  p->timeout = g_timeout_add(at_most_ms, on_timeout, p);
  static const std::string script = before_close_script();
  webkit_web_view_call_async_javascript_function(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_page_settled, p);
}

}  // namespace tw
