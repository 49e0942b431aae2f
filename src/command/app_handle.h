// The application as commands see it: managed state, events, windows and the main thread.
// The desktop shell implements it over GTK; the test command runner over a headless loop.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "command/state_registry.h"
#include "core/json.h"
#include "core/result.h"

namespace tw {

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  virtual StateRegistry& states() = 0;

  // Sends an event with a JSON payload to every page.
  virtual void emit(std::string_view event, const Json& payload) = 0;

  // Runs fn on the main thread and waits for it (runs it directly when already there).
  void run_on_main(const std::function<void()>& fn);
  // Queues fn for the main thread and returns at once.
  virtual void post_to_main(std::function<void()> fn) = 0;
  virtual bool on_main_thread() const = 0;
  // True when the caller waits for every answer before it sends the next command, so work
  // meant for the blocking pool runs on the calling thread instead of hopping there and back.
  virtual bool runs_pool_work_inline() const { return false; }

  // Window operations by label; they run on the main thread whatever thread asks.
  virtual bool has_window(std::string_view label) = 0;
  virtual Status show_window(std::string_view label) = 0;
  virtual Status close_window(std::string_view label) = 0;
  virtual Status focus_window(std::string_view label) = 0;

  // Asks the event loop to end with this code; false when the request cannot be delivered.
  virtual bool request_exit(int code) = 0;
};

}  // namespace tw
