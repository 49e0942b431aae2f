/*
 * Waiting on the promise keeps the locals that the posted lambda captures by reference alive.
 */
#include "command/app_handle.h"

#include <future>

namespace tw {

void AppHandle::run_on_main(const std::function<void()>& fn) {
  // Queueing and waiting here would block the very thread that has to run fn.
  if (on_main_thread()) {
    fn();
    return;
  }
  std::promise<void> done;
  post_to_main([&] {
    fn();
    done.set_value();
  });
  done.get_future().wait();
}

}  // namespace tw
