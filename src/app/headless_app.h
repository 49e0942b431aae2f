// An application without windows: the calling thread plays the main thread and runs the
// jobs posted to it. Serves the test command runner and the backend tests.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/dispatcher.h"
#include "command/app_handle.h"

namespace tw {

class HeadlessApp : public AppHandle {
 public:
  struct Window {
    bool visible = false;
    bool focused = false;
  };

  HeadlessApp();

  StateRegistry& states() override { return states_; }
  void emit(std::string_view event, const Json& payload) override;
  bool on_main_thread() const override { return std::this_thread::get_id() == main_thread_; }
  void post_to_main(std::function<void()> fn) override;
  bool has_window(std::string_view label) override;
  Status show_window(std::string_view label) override;
  Status close_window(std::string_view label) override;
  Status focus_window(std::string_view label) override;
  bool request_exit(int code) override;
  bool runs_pool_work_inline() const override { return pool_work_inline_; }

  // For a caller that sends one command at a time and waits for its answer (the test command
  // runner): pool bodies then run on the calling thread. Off by default, so the backend
  // tests exercise the pool as the desktop application does.
  void run_pool_work_inline() { pool_work_inline_ = true; }

  // Runs one command as the shell would and waits, serving the main queue meanwhile.
  Result<Json> call(const std::string& name, Json args, std::optional<std::string> window = std::nullopt);
  // The same answered as the JSON text a window receives (see CommandRequest::respond_text).
  Result<std::string> call_text(const std::string& name, Json args, std::optional<std::string> window = std::nullopt);
  // Starts a command; the answer arrives through the main queue into `answer`.
  void start(const std::string& name, Json args, std::optional<std::string> window,
             std::function<void(Result<Json>)> answer);
  // Serves the main queue until pred holds.
  void run_until(const std::function<bool()>& pred);

  // Test hooks: windows that exist, a failing show, what happened.
  void add_window(const std::string& label, bool visible);
  void fail_show_with(std::optional<std::string> message);
  std::optional<Window> window(const std::string& label);
  std::optional<int> exit_code();
  std::vector<std::pair<std::string, Json>> events();
  std::vector<std::string> window_log();

 private:
  StateRegistry states_;
  std::thread::id main_thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::map<std::string, Window, std::less<>> windows_;
  std::optional<std::string> show_failure_;
  std::optional<int> exit_code_;
  std::vector<std::pair<std::string, Json>> events_;
  std::vector<std::string> window_log_;
  bool pool_work_inline_ = false;
};

}  // namespace tw
