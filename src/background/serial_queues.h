// Queues named by a key: the jobs of one key run one after another, in the order they were
// pushed, each on a thread of the pool the queues hand them to; jobs of different keys run
// side by side. A key's queue exists only while it has work.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace tw {

class SerialQueues {
 public:
  // Hands a job to a pool of threads.
  using Submit = std::function<void(std::function<void()>)>;

  explicit SerialQueues(Submit submit) : submit_(std::move(submit)) {}
  SerialQueues(const SerialQueues&) = delete;
  SerialQueues& operator=(const SerialQueues&) = delete;

  // Queues the job behind the jobs already pushed with this key.
  void push(const std::string& key, std::function<void()> job);

  // Called from inside a job: the jobs behind it start on another thread without waiting for
  // it to end; it finishes out of the queue. Nothing on a thread that runs no queued job.
  static void hand_on_here();

 private:
  // Runs the key's jobs until its queue is empty, then forgets the key.
  void drain(const std::string& key);

  Submit submit_;
  std::mutex mutex_;
  // The jobs not yet started of every key whose queue is running.
  std::map<std::string, std::deque<std::function<void()>>> waiting_;
};

}  // namespace tw
