// The queue between a session's two output readers and the command waiting for their text.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

namespace tw::terminal {

class OutputChannel {
 public:
  enum class Wait { Chunk, Timeout, Disconnected };

  explicit OutputChannel(int senders) : senders_(senders) {}

  // Reader side. `send` answers false once nobody receives any more.
  bool send(std::string chunk);
  void sender_done();

  // Receiver side.
  // Appends the next chunk to `into`, waiting at most `limit` for one to arrive.
  Wait receive(std::string& into, std::chrono::milliseconds limit);
  // Appends every chunk already queued, without waiting.
  void drain(std::string& into);
  // Throws away every chunk already queued.
  void discard();
  // No more chunks are wanted: readers stop at their next chunk.
  void close_receiver();

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::string> chunks_;
  int senders_;
  bool receiving_ = true;
};

}  // namespace tw::terminal
