// One holder at a time per key: a turn waits until nobody else holds its key's turn and
// keeps it until it is let go. The dispatcher keys it by a repository's top-level folder, so
// the commands that write to one repository never run side by side.
#pragma once

#include <memory>
#include <mutex>
#include <string_view>

namespace tw {

class KeyedTurn {
 public:
  // Waits for the key's turn.
  explicit KeyedTurn(std::string_view key);
  KeyedTurn(const KeyedTurn&) = delete;
  KeyedTurn& operator=(const KeyedTurn&) = delete;

 private:
  std::shared_ptr<std::mutex> mutex_;
  std::unique_lock<std::mutex> lock_;
};

}  // namespace tw
