#include "background/thread_pool.h"

#include <pthread.h>

#include <thread>

namespace tw {
namespace {
thread_local const ThreadPool* t_current_pool = nullptr;
}

ThreadPool::ThreadPool(std::string name, std::size_t min_threads, std::size_t max_threads,
                       std::chrono::milliseconds keep_alive)
    : name_(std::move(name)), min_threads_(min_threads), max_threads_(max_threads), keep_alive_(keep_alive) {}

ThreadPool::~ThreadPool() {
  std::unique_lock<std::mutex> lock(mutex_);
  stopping_ = true;
  cv_.notify_all();
  drained_.wait(lock, [this] { return threads_ == 0; });
}

void ThreadPool::submit(std::function<void()> job) {
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_.push_back(std::move(job));
  if (idle_ < jobs_.size() && threads_ < max_threads_) start_thread_locked();
  cv_.notify_one();
}

bool ThreadPool::on_pool_thread() const { return t_current_pool == this; }

void ThreadPool::start_thread_locked() {
  ++threads_;
  std::thread thread([this] { worker_loop(); });
  pthread_setname_np(thread.native_handle(), name_.substr(0, 15).c_str());
  thread.detach();
}

void ThreadPool::worker_loop() {
  t_current_pool = this;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    ++idle_;
    bool woke = cv_.wait_for(lock, keep_alive_, [this] { return stopping_ || !jobs_.empty(); });
    --idle_;
    if (!jobs_.empty()) {
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      job = nullptr;  // release captures outside the lock
      lock.lock();
      continue;
    }
    if (stopping_ || (!woke && threads_ > min_threads_)) break;
  }
  --threads_;
  if (threads_ == 0) drained_.notify_all();
}

}  // namespace tw
