#include "background/keyed_turn.h"

#include <map>
#include <string>

#include "background/serial_queues.h"

namespace tw {
namespace {

thread_local KeyedTurn* t_held = nullptr;

std::shared_ptr<std::mutex> mutex_for(std::string_view key) {
  static std::mutex registry_mutex;
  static std::map<std::string, std::weak_ptr<std::mutex>, std::less<>> registry;
  std::lock_guard guard(registry_mutex);
  auto found = registry.find(key);
  std::shared_ptr<std::mutex> mutex = found == registry.end() ? nullptr : found->second.lock();
  if (!mutex) {
    mutex = std::make_shared<std::mutex>();
    registry.insert_or_assign(std::string(key), mutex);
  }
  // Forget keys nobody holds any more.
  for (auto it = registry.begin(); it != registry.end();)
    it = it->second.expired() ? registry.erase(it) : std::next(it);
  return mutex;
}

}  // namespace

KeyedTurn::KeyedTurn(std::string_view key) : mutex_(mutex_for(key)), lock_(*mutex_), outer_(t_held) { t_held = this; }

KeyedTurn::KeyedTurn(std::string_view key, std::try_to_lock_t)
    : mutex_(mutex_for(key)), lock_(*mutex_, std::try_to_lock), outer_(t_held) {
  t_held = this;
}

KeyedTurn::~KeyedTurn() { t_held = outer_; }

KeyedTurn* KeyedTurn::held_here() { return t_held; }

bool KeyedTurn::let_go() {
  if (!lock_.owns_lock()) return false;
  lock_.unlock();
  return true;
}

void KeyedTurn::take_back() {
  if (!lock_.owns_lock()) lock_.lock();
}

OutOfTurn::OutOfTurn() : turn_(KeyedTurn::held_here()) {
  SerialQueues::hand_on_here();
  // A part already out of turn keeps it let go until the outer part ends.
  if (turn_ != nullptr && !turn_->let_go()) turn_ = nullptr;
}

OutOfTurn::~OutOfTurn() {
  if (turn_ != nullptr) turn_->take_back();
}

}  // namespace tw
