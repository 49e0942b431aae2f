#include "git/index_writes.h"

#include <filesystem>
#include <map>

namespace tw::git {
namespace {

std::string turn_key(std::string_view repo_path) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::path(repo_path), error);
  if (error) path = std::filesystem::path(repo_path).lexically_normal();
  std::string key = path.string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

std::shared_ptr<std::mutex> mutex_for(const std::string& key) {
  static std::mutex registry_mutex;
  static std::map<std::string, std::weak_ptr<std::mutex>> registry;
  std::lock_guard guard(registry_mutex);
  std::shared_ptr<std::mutex> mutex = registry[key].lock();
  if (!mutex) {
    mutex = std::make_shared<std::mutex>();
    registry[key] = mutex;
  }
  // Forget repositories nobody holds any more.
  for (auto it = registry.begin(); it != registry.end();) it = it->second.expired() ? registry.erase(it) : std::next(it);
  return mutex;
}

}  // namespace

IndexWriteTurn::IndexWriteTurn(std::string_view repo_path)
    : mutex_(mutex_for(turn_key(repo_path))), lock_(*mutex_) {}

}  // namespace tw::git
