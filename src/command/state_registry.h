// Managed state objects, one per type, registered once at start and shared by reference
// with every command that asks for their type.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace tw {

class StateRegistry {
 public:
  template <class T, class... A>
  T& manage(A&&... a) {
    if (find<T>() != nullptr) {
      std::fprintf(stderr, "state type registered twice\n");
      std::abort();
    }
    auto owned = std::make_shared<T>(std::forward<A>(a)...);
    T& ref = *owned;
    entries_.emplace_back(std::type_index(typeid(T)), std::move(owned));
    return ref;
  }

  // Null when the type was never registered.
  template <class T>
  T* find() const {
    for (const auto& [type, object] : entries_)
      if (type == std::type_index(typeid(T))) return static_cast<T*>(object.get());
    return nullptr;
  }

  std::vector<std::type_index> order() const {
    std::vector<std::type_index> out;
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
  }

 private:
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> entries_;
};

}  // namespace tw
