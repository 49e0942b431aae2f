#include "background/serial_queues.h"

namespace tw {
namespace {

// The queue whose job runs on this thread, while it runs.
struct RunningJob {
  SerialQueues* queues;
  const std::string* key;
  bool handed_on = false;
};

thread_local RunningJob* t_running = nullptr;

}  // namespace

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
    RunningJob running{this, &key};
    t_running = &running;
    job();
    t_running = nullptr;
    // A job that handed the queue on left it to the thread that drains it now.
    if (running.handed_on) return;
  }
}

void SerialQueues::hand_on_here() {
  RunningJob* running = t_running;
  if (running == nullptr || running->handed_on) return;
  running->handed_on = true;
  SerialQueues* queues = running->queues;
  queues->submit_([queues, key = *running->key] { queues->drain(key); });
}

}  // namespace tw
