// Waiting for "nothing happened" without a fixed sleep: a clock made of the debounce's own
// announcements.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "../support/eventually.h"
#include "watcher/debounce.h"
#include "watcher/mailbox.h"

namespace tw::watcher {

using testsupport::eventually;

// Gives a debounce thread of its own one change at a time and waits for each announcement,
// `windows` times over. When it returns true, that many quiet windows have passed one after
// the other on this machine, however loaded it is, so an announcement another debounce owed
// for something that happened before the call has been made by then.
inline bool let_quiet_windows_pass(int windows = 3) {
  Mailbox mailbox;
  std::mutex mutex;
  std::condition_variable announced_cv;
  int announced = 0;
  std::thread thread([&] {
    debounce_repository_changes(mailbox, [&] {
      std::lock_guard<std::mutex> lock(mutex);
      ++announced;
      announced_cv.notify_all();
    });
  });
  bool passed = true;
  for (int i = 1; i <= windows && passed; ++i) {
    mailbox.post_change();
    std::unique_lock<std::mutex> lock(mutex);
    passed = announced_cv.wait_for(lock, std::chrono::seconds(30), [&] { return announced >= i; });
  }
  mailbox.request_stop();
  thread.join();
  return passed;
}

}  // namespace tw::watcher
