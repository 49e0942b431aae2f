/*
 * Keeps the application's windows by label and drives them from creation to the exit code. run
 * makes the web context, the loop and the windows, then starts the page loads and the set-up hook
 * before it enters the loop. The window map and the set of closing labels belong to the main
 * thread, so methods open to other threads do their lookups inside a task handed to it. A close
 * either destroys the window at once or first gives its page time to save; when the last window
 * has left the map, the loop is asked to quit.
 */
#include "shell/desktop_app.h"

#include <sys/random.h>

#include <chrono>
#include <future>
#include <memory>

#include "app/managed_states.h"
#include "shell/asset_scheme.h"
#include "shell/automation.h"
#include "shell/bridge.h"
#include "shell/load_order.h"
#include "shell/memory_release.h"
#include "shell/page_background.h"
#include "shell/paint_timing.h"
#include "shell/present_window.h"
#include "shell/web_window.h"
#include "shell/window_close.h"
#include "startup/handover.h"

namespace tw {
namespace {

// Each byte becomes two hex digits, high half first, so 16 bytes give 32 characters: 0xa7 yields
// hex[10] and hex[7], "a7".
std::string random_key() {
  unsigned char bytes[16];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    for (auto& b : bytes) b = static_cast<unsigned char>(g_random_int());
  }
  static const char* hex = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) key += {hex[b >> 4], hex[b & 15]};
  return key;
}

// Owns the heap-allocated function that post_to_main passes as data: it is called once and
// deleted, and G_SOURCE_REMOVE keeps GLib from calling again with the freed pointer.
gboolean run_posted(gpointer data) {
  auto* fn = static_cast<std::function<void()>*>(data);
  (*fn)();
  delete fn;
  return G_SOURCE_REMOVE;
}

}  // namespace

// The constructing thread is recorded as the main thread, which on_main_thread compares against,
// so construct this on the thread that will call run.
DesktopApp::DesktopApp(AppConfig config, ShellOptions options)
    : config_(std::move(config)),
      options_(std::move(options)),
      run_key_(random_key()),
      main_thread_(std::this_thread::get_id()) {
  register_managed_states(states_);
}

// GLib calls the function before this returns when the calling thread already owns the main
// context, as in a GTK callback; from a worker thread during the loop it is queued. Don't rely on
// it running later.
void DesktopApp::post_to_main(std::function<void()> fn) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(fn)),
                             nullptr);
}

int DesktopApp::run() {
  context_ = create_web_context(*this);
  if (options_.automation) enable_automation(*this, context_);
  // Made before any window exists, because request_exit refuses while loop_ is null.
  loop_ = g_main_loop_new(nullptr, FALSE);
  on_instance_activated(options_.instance, [this] { present_front_window(); });
  // The windows' pages share the first window's web process: a process of its own would start
  // its own script engine, fonts and caches to draw the start-up window for a second or two,
  // and cost more processor time than the page it draws.
  WebKitWebView* first = nullptr;
  for (const WindowConfig& window : config_.windows) {
    WebKitWebView* view = create_window(window, first);
    if (first == nullptr) first = view;
  }
  // Needs every window in the map already: load_pages finds the views by label and doesn't check
  // the shown ones for null.
  load_pages();
  startup::setup_app(*this);
  g_main_loop_run(loop_);
  return exit_code_;
}

void DesktopApp::load_pages() {
  WebKitWebView* first = nullptr;
  for (const WindowConfig& window : config_.windows) {
    if (!window.visible) continue;
    load_page(web_view(window.label), window);
    if (first == nullptr) first = web_view(window.label);
  }
  // Looks each view up again when it runs, since a hidden window may have been closed during the
  // wait; its page is then skipped.
  auto load_hidden = [this] {
    for (const WindowConfig& window : config_.windows)
      if (!window.visible)
        if (WebKitWebView* view = web_view(window.label)) load_page(view, window);
  };
  // The hidden pages wait until the shown page has drawn (at most a second), so their loading
  // does not take the processor from it.
  if (first == nullptr) return load_hidden();
  after_first_frame(first, load_hidden, kHiddenPagesDelayMs);
}

WebKitWebView* DesktopApp::create_window(const WindowConfig& window_config, WebKitWebView* related) {
  WebWindow made = make_web_window(*this, context_, window_config, related);
  windows_[window_config.label] = Window{made.window, made.view};
  watch_first_paint(made.view, window_config.label);
  return made.view;
}

GtkWindow* DesktopApp::gtk_window(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.window;
}

WebKitWebView* DesktopApp::web_view(std::string_view label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.view;
}

std::string DesktopApp::label_of(WebKitWebView* view) {
  for (const auto& [label, w] : windows_)
    if (w.view == view) return label;
  return {};
}

bool DesktopApp::has_window(std::string_view label) {
  bool found = false;
  // The answer is read right after this call, so it depends on run_on_main returning only once the
  // lambda has finished.
  run_on_main([&] { found = gtk_window(label) != nullptr; });
  return found;
}

// The lookup and fn share one main-thread task, so the window found can't be destroyed between
// them by another task. When the label is unknown, fn isn't called and the result is NotFound.
Status DesktopApp::with_window(std::string_view label, const std::function<void(GtkWindow*)>& fn) {
  Status result = ok_status();
  run_on_main([&] {
    GtkWindow* window = gtk_window(label);
    if (window == nullptr) {
      result = Err(ErrKind::NotFound, "la ventana «" + std::string(label) + "» no existe");
      return;
    }
    fn(window);
  });
  return result;
}

Status DesktopApp::show_window(std::string_view label) {
  // On the main thread this wait would block the very thread that has to run the posted reading,
  // so it would last its full bound for nothing.
  if (!on_main_thread()) wait_for_page_background(label);
  return with_window(label, [](GtkWindow* window) { gtk_widget_show(GTK_WIDGET(window)); });
}

void DesktopApp::wait_for_page_background(std::string_view label) {
  // Shared with the posted task because the wait below can time out first: a late set_value still
  // finds a live promise. The label is copied for the same reason.
  auto read = std::make_shared<std::promise<void>>();
  std::future<void> done = read->get_future();
  post_to_main([this, name = std::string(label), read] {
    GtkWindow* window = gtk_window(name);
    WebKitWebView* view = web_view(name);
    // Nothing to read here, so the waiting thread is released at once instead of sitting out the
    // bound.
    if (window == nullptr || view == nullptr || gtk_widget_get_visible(GTK_WIDGET(window))) {
      read->set_value();
      return;
    }
    take_page_background(view, name, [read] { read->set_value(); });
  });
  done.wait_for(std::chrono::milliseconds(kPageBackgroundBoundMs));
}

Status DesktopApp::close_window(std::string_view label) {
  return with_window(label, [&](GtkWindow* window) {
    // A close asked by the application is a close request like the user's.
    on_close_requested(std::string(label));
    // Destroying a widget emits no delete-event, which is why the close hook is called by hand
    // just before.
    gtk_widget_destroy(GTK_WIDGET(window));
  });
}

Status DesktopApp::focus_window(std::string_view label) {
  return with_window(label, [&](GtkWindow* window) {
    gtk_window_present(window);
    if (WebKitWebView* view = web_view(label)) gtk_widget_grab_focus(GTK_WIDGET(view));
  });
}

bool DesktopApp::request_exit(int code) {
  if (loop_ == nullptr) return false;
  // Given up before the loop ends, so a start made during the shutdown isn't handed to a process
  // that is going away.
  release_instance(options_.instance);
  post_to_main([this, code] {
    // Set before quitting, on the thread where run reads it once the loop returns.
    exit_code_ = code;
    g_main_loop_quit(loop_);
  });
  return true;
}

void DesktopApp::on_close_requested(const std::string& label) { startup::handle_startup_window_close(*this, label); }

void DesktopApp::close_after_saves(const std::string& label) {
  WebKitWebView* view = web_view(label);
  // The label is inserted only when the view exists, and a second request while the first is
  // pending stops here, so the close hook and the saves run once per close.
  if (view == nullptr || !closing_.insert(label).second) return;
  // A start made while the main window goes runs by itself rather than being handed to it.
  if (label == startup::kMainLabel) release_instance(options_.instance);
  on_close_requested(label);
  after_page_saves(
      view, [this, label] { finish_close(label); }, kCloseSaveBoundMs);
}

void DesktopApp::finish_close(const std::string& label) {
  // Erasing the label is the once-only test: a further call for the same close finds nothing and
  // returns.
  if (closing_.erase(label) == 0) return;
  if (GtkWindow* window = gtk_window(label)) gtk_widget_destroy(GTK_WIDGET(window));
}

void DesktopApp::present_front_window() {
  const std::string label(startup::front_window_label(*this));
  GtkWindow* window = gtk_window(label);
  // A window already on its way out isn't brought back to the front by another start.
  if (window == nullptr || closing_.contains(label)) return;
  present_window(window);
  if (WebKitWebView* view = web_view(label)) gtk_widget_grab_focus(GTK_WIDGET(view));
}

void DesktopApp::on_destroyed(const std::string& label) {
  auto it = windows_.find(label);
  // An unknown or already removed label is ignored, so a repeated call can't request a second
  // exit.
  if (it == windows_.end()) return;
  windows_.erase(it);
  if (windows_.empty()) {
    request_exit(0);
    return;
  }
  release_free_memory_after(kReleaseMemoryDelaySeconds);
}

void DesktopApp::emit(std::string_view event, const Json& payload) {
  // The payload becomes text on the calling thread, so the caller's reference needn't outlive this
  // call, and every window receives the same text.
  post_to_main([this, event = std::string(event), text = payload.dump()] {
    for (const auto& [label, w] : windows_) dispatch_event(w.view, event, text);
  });
}

}  // namespace tw
