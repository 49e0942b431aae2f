// What reaches the debounce thread: change notices and watch errors from the change
// handler, and the stop request from whoever owns the watcher. One lock and one condition
// serve both, so a stop wakes the thread at once instead of after its current wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace tw::watcher {

class Mailbox {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Wake { Stop, EventsClosed, Change, WatchError, Timeout };

  // Event side. Never blocks; a notice after the channel closed is dropped.
  void post_change();
  void post_error();
  void close_events();

  // Stop side: a stop message, or the owner letting go without sending one.
  void request_stop();
  void release_stop_sender();

  // The next thing that happened, in this priority: stop (message or sender gone), closed
  // event channel with nothing queued, queued notices in arrival order, then the deadline.
  // Without a deadline the wait lasts until something arrives.
  Wake next(std::optional<Clock::time_point> deadline);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool events_closed_ = false;
  unsigned queued_changes_ = 0;
  unsigned queued_errors_ = 0;
};

}  // namespace tw::watcher
