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
  // Takes the key's turn only when nobody holds it (owns() tells), without waiting.
  KeyedTurn(std::string_view key, std::try_to_lock_t);
  ~KeyedTurn();
  KeyedTurn(const KeyedTurn&) = delete;
  KeyedTurn& operator=(const KeyedTurn&) = delete;

  bool owns() const { return lock_.owns_lock(); }
  // The turn this thread took last and still keeps, or null.
  static KeyedTurn* held_here();
  // Lets the turn go for a while (false when it was already let go), then waits for it again.
  bool let_go();
  void take_back();

 private:
  std::shared_ptr<std::mutex> mutex_;
  std::unique_lock<std::mutex> lock_;
  KeyedTurn* outer_;
};

// A part of a command that reaches a remote, or a service that may wait on the user, and
// touches neither the index nor the work tree (a push, a fetch, a call on the keyring, which
// may wait on its unlock prompt): while it lives, the thread lets its repository's write turn
// go and hands its place in the repository's queue (or in the queue of the calls without a
// repository) to the calls behind it, so they never wait for a remote that is slow or silent,
// or for a prompt nobody answers. The turn is taken back when it ends (the queue place is
// not: the call has left the queue and answers when it is done).
class OutOfTurn {
 public:
  OutOfTurn();
  ~OutOfTurn();
  OutOfTurn(const OutOfTurn&) = delete;
  OutOfTurn& operator=(const OutOfTurn&) = delete;

 private:
  KeyedTurn* turn_;
};

}  // namespace tw
