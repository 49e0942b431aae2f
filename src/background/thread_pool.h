// A pool of threads that run queued jobs. Threads are started lazily up to a ceiling and
// idle ones above the minimum leave after a keep-alive period.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace tw {

class ThreadPool {
 public:
  ThreadPool(std::string name, std::size_t min_threads, std::size_t max_threads, std::chrono::milliseconds keep_alive);
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;
  // Pools live until the process ends; the destructor lets running jobs finish.
  ~ThreadPool();

  void submit(std::function<void()> job);

  // True on a thread that belongs to this pool.
  bool on_pool_thread() const;

 private:
  void worker_loop();
  void start_thread_locked();

  std::string name_;
  std::size_t min_threads_;
  std::size_t max_threads_;
  std::chrono::milliseconds keep_alive_;

  std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable drained_;
  std::deque<std::function<void()>> jobs_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace tw
