#include "watcher/mailbox.h"

namespace tw::watcher {

void Mailbox::post_change() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (events_closed_) return;
  ++queued_changes_;
  changed_.notify_one();
}

void Mailbox::post_error() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (events_closed_) return;
  ++queued_errors_;
  changed_.notify_one();
}

void Mailbox::close_events() {
  std::lock_guard<std::mutex> lock(mutex_);
  events_closed_ = true;
  changed_.notify_one();
}

void Mailbox::request_stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stop_ = true;
  changed_.notify_one();
}

void Mailbox::release_stop_sender() { request_stop(); }

Mailbox::Wake Mailbox::next(std::optional<Clock::time_point> deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto ready = [this] { return stop_ || events_closed_ || queued_changes_ > 0 || queued_errors_ > 0; };
  if (deadline) {
    if (!changed_.wait_until(lock, *deadline, ready)) return Wake::Timeout;
  } else {
    changed_.wait(lock, ready);
  }
  if (stop_) return Wake::Stop;
  // Notices are only counts: the debounce keeps nothing but the time of the last change,
  // so consuming all queued changes at once equals taking them one by one.
  if (queued_changes_ > 0) {
    queued_changes_ = 0;
    return Wake::Change;
  }
  if (queued_errors_ > 0) {
    queued_errors_ = 0;
    return Wake::WatchError;
  }
  return Wake::EventsClosed;
}

}  // namespace tw::watcher
