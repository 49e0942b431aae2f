// The desktop application on GTK and WebKitGTK: windows from the configuration, the
// embedded-asset scheme, the command bridge, events and the window-event hook.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "app/app_config.h"
#include "command/app_handle.h"
#include "shell/single_instance.h"

namespace tw {

struct ShellOptions {
  bool automation = false;        // let WebKitWebDriver drive the windows
  std::vector<std::string> argv;  // for restarts
  Instance instance;              // this data folder's single instance
};

class DesktopApp : public AppHandle {
 public:
  // The longest the hidden pages wait for the shown page's first frame.
  static constexpr guint kHiddenPagesDelayMs = 1000;
  // The longest a window asked to close waits for its page's saves before it goes.
  static constexpr guint kCloseSaveBoundMs = 3000;
  // How long after a window closes (the start-up window at the hand-over) the freed heap
  // memory is given back: by then the main page's loading is over too.
  static constexpr unsigned kReleaseMemoryDelaySeconds = 5;

  DesktopApp(AppConfig config, ShellOptions options);

  // Creates the windows, runs the set-up hook and the event loop; returns its exit code.
  int run();

  // AppHandle
  StateRegistry& states() override { return states_; }
  void emit(std::string_view event, const Json& payload) override;
  bool on_main_thread() const override { return std::this_thread::get_id() == main_thread_; }
  void post_to_main(std::function<void()> fn) override;
  bool has_window(std::string_view label) override;
  Status show_window(std::string_view label) override;
  Status close_window(std::string_view label) override;
  Status focus_window(std::string_view label) override;
  bool request_exit(int code) override;

  // Shell internals used by the bridge and the facilities (main thread only).
  const AppConfig& config() const { return config_; }
  const std::string& run_key() const { return run_key_; }
  const ShellOptions& options() const { return options_; }
  GtkWindow* gtk_window(std::string_view label);
  WebKitWebView* web_view(std::string_view label);
  // The label of the window showing this view, empty when none.
  std::string label_of(WebKitWebView* view);
  // Called from the window and view signals.
  void on_close_requested(const std::string& label);
  void on_destroyed(const std::string& label);
  // A close asked by the user or the page: the page finishes its pending saves, then the
  // window goes (after kCloseSaveBoundMs at the latest). Asking again meanwhile changes nothing.
  void close_after_saves(const std::string& label);
  // Brings the window the user sees now (the start-up window until the hand-over) forward.
  void present_front_window();

 private:
  struct Window {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
  };
  // Creates the window; with `related`, its page runs in that view's web process.
  WebKitWebView* create_window(const WindowConfig& config, WebKitWebView* related);
  // Loads the shown windows' pages, then the hidden ones once the first shown page has drawn.
  void load_pages();
  // Ends a close begun by close_after_saves, once.
  void finish_close(const std::string& label);
  // A hidden window's page has drawn nothing yet, so until its first frame after the window is
  // shown the window shows its view's background: the view takes the page's (the theme's) first.
  // Waits at most kPageBackgroundBoundMs; a window already shown, or a page that cannot tell,
  // keeps the configured colour. Off the main thread only (the main thread runs the reading).
  void wait_for_page_background(std::string_view label);
  // Runs fn on the main thread with the window of this label, or reports that there is none.
  Status with_window(std::string_view label, const std::function<void(GtkWindow*)>& fn);

  AppConfig config_;
  ShellOptions options_;
  StateRegistry states_;
  std::string run_key_;
  std::thread::id main_thread_;
  WebKitWebContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  int exit_code_ = 0;
  std::map<std::string, Window, std::less<>> windows_;  // main thread only
  std::set<std::string, std::less<>> closing_;          // main thread only
};

}  // namespace tw
