#include "background/keyed_turn.h"

#include <map>
#include <string>

namespace tw {
namespace {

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

KeyedTurn::KeyedTurn(std::string_view key) : mutex_(mutex_for(key)), lock_(*mutex_) {}

}  // namespace tw
