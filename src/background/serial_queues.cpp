#include "background/serial_queues.h"

namespace tw {

void SerialQueues::push(const std::string& key, std::function<void()> job) {
  bool start = false;
  {
    std::lock_guard lock(mutex_);
    auto [it, fresh] = waiting_.try_emplace(key);
    it->second.push_back(std::move(job));
    start = fresh;
  }
  // A queue already running takes the job in its turn; a new one gets a thread of its own.
  if (start) submit_([this, key] { drain(key); });
}

void SerialQueues::drain(const std::string& key) {
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard lock(mutex_);
      auto it = waiting_.find(key);
      if (it->second.empty()) {
        waiting_.erase(it);
        return;
      }
      job = std::move(it->second.front());
      it->second.pop_front();
    }
    job();
  }
}

}  // namespace tw
