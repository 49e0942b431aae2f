#include "shell/load_order.h"

#include "shell/first_of.h"

namespace tw {
namespace {

// Resolves after the frame that follows the load has been drawn.
constexpr const char* kNextFrameScript =
    "return await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));";

// Waits for the view's first drawn frame, at most for the time given. The view is watched
// weakly: if it goes before its page loaded, only the time limit is left.
class FirstFrame final : public FirstOf {
 public:
  FirstFrame(std::function<void()> then, guint at_most_ms, WebKitWebView* view)
      : FirstOf(std::move(then), at_most_ms, 1), view_(view) {}

  void watch();

 private:
  static void forget_view(gpointer data, GObject*);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static void on_frame_drawn(GObject* source, GAsyncResult* result, gpointer data);
  void stop_watching_view();

  WebKitWebView* view_;
  gulong load_handler_ = 0;
};

void FirstFrame::watch() {
  load_handler_ = g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_object_weak_ref(G_OBJECT(view_), forget_view, this);
}

void FirstFrame::forget_view(gpointer data, GObject*) {
  auto* p = static_cast<FirstFrame*>(data);
  p->view_ = nullptr;
  p->release();
}

void FirstFrame::stop_watching_view() {
  if (view_ == nullptr) return;
  if (load_handler_ != 0) g_signal_handler_disconnect(view_, load_handler_);
  g_object_weak_unref(G_OBJECT(view_), forget_view, this);
  view_ = nullptr;
}

void FirstFrame::on_frame_drawn(GObject* source, GAsyncResult* result, gpointer data) {
  auto* p = static_cast<FirstFrame*>(data);
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr))
    g_object_unref(value);
  p->fire();
  p->release();
}

void FirstFrame::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto* p = static_cast<FirstFrame*>(data);
  p->stop_watching_view();
  webkit_web_view_call_async_javascript_function(view, kNextFrameScript, -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_frame_drawn, p);
}

}  // namespace

void after_first_frame(WebKitWebView* view, std::function<void()> then, guint at_most_ms) {
  auto* p = new FirstFrame(std::move(then), at_most_ms, view);
  p->watch();
}

}  // namespace tw
