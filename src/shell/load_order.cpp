#include "shell/load_order.h"

namespace tw {
namespace {

// Resolves after the frame that follows the load has been drawn.
constexpr const char* kNextFrameScript =
    "return await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));";

struct Pending {
  std::function<void()> then;
  WebKitWebView* view = nullptr;  // weak: cleared when the view goes
  gulong load_handler = 0;
  guint timeout = 0;
  int refs = 2;  // the timeout and the view's side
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

// The view went before its page loaded: only the timeout is left.
void forget_view(gpointer data, GObject*) {
  auto* p = static_cast<Pending*>(data);
  p->view = nullptr;
  release(p);
}

void stop_watching_view(Pending* p) {
  if (p->view == nullptr) return;
  if (p->load_handler != 0) g_signal_handler_disconnect(p->view, p->load_handler);
  g_object_weak_unref(G_OBJECT(p->view), forget_view, p);
  p->view = nullptr;
}

void on_frame_drawn(GObject* source, GAsyncResult* result, gpointer data) {
  auto* p = static_cast<Pending*>(data);
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr))
    g_object_unref(value);
  fire(p);
  release(p);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto* p = static_cast<Pending*>(data);
  stop_watching_view(p);
  webkit_web_view_call_async_javascript_function(view, kNextFrameScript, -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_frame_drawn, p);
}

gboolean on_timeout(gpointer data) {
  auto* p = static_cast<Pending*>(data);
  p->timeout = 0;
  fire(p);
  release(p);
  return G_SOURCE_REMOVE;
}

}  // namespace

void after_first_frame(WebKitWebView* view, std::function<void()> then, guint at_most_ms) {
  auto* p = new Pending{std::move(then), view};
  p->timeout = g_timeout_add(at_most_ms, on_timeout, p);
  p->load_handler = g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), p);
  g_object_weak_ref(G_OBJECT(view), forget_view, p);
}

}  // namespace tw
