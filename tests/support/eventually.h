// Waiting on a condition instead of a fixed sleep: polls it every few milliseconds for at most
// a generous bound, so a loaded machine only makes a test slower, never failed.
#pragma once

#include <chrono>
#include <thread>

namespace tw::testsupport {

template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds bound = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace tw::testsupport
