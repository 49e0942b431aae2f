/*
 * Queues text chunks under one mutex, which also guards the sender count and the receiving flag,
 * and wakes the receiver for a chunk or a sender's end.
 */
#include "terminal/output_channel.h"

namespace tw::terminal {

bool OutputChannel::send(std::string chunk) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!receiving_) return false;
    chunks_.push_back(std::move(chunk));
  }
  arrived_.notify_all();
  return true;
}

void OutputChannel::sender_done() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --senders_;
  }
  arrived_.notify_all();
}

OutputChannel::Wait OutputChannel::receive(std::string& into, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!arrived_.wait_for(lock, limit, [&] { return !chunks_.empty() || senders_ <= 0; })) return Wait::Timeout;
  // Reached with no senders left or a chunk queued; testing the queue first delivers leftover
  // chunks before Disconnected.
  if (chunks_.empty()) return Wait::Disconnected;
  into += chunks_.front();
  chunks_.pop_front();
  return Wait::Chunk;
}

void OutputChannel::drain(std::string& into) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& chunk : chunks_) into += chunk;
  chunks_.clear();
}

void OutputChannel::discard() {
  std::lock_guard<std::mutex> lock(mutex_);
  chunks_.clear();
}

void OutputChannel::close_receiver() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Changed under the lock send holds while checking it, so no chunk is queued after the clear.
  receiving_ = false;
  chunks_.clear();
}

}  // namespace tw::terminal
