// Data guarded by its own mutex. A holder that leaves its critical section through an
// exception poisons the lock: later lockers are told instead of reading half-updated data.
#pragma once

#include <exception>
#include <mutex>
#include <optional>

namespace tw {

template <class T>
class Guarded {
 public:
  class Lock {
   public:
    explicit Lock(Guarded& owner) : owner_(&owner), lock_(owner.mutex_), exceptions_(std::uncaught_exceptions()) {}
    ~Lock() {
      if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_) owner_->poisoned_ = true;
    }
    Lock(Lock&&) noexcept = default;
    Lock& operator=(Lock&&) = delete;
    T& operator*() { return owner_->data_; }
    T* operator->() { return &owner_->data_; }

   private:
    Guarded* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  Guarded() = default;
  explicit Guarded(T initial) : data_(std::move(initial)) {}

  // Empty when a previous holder failed while holding the lock.
  std::optional<Lock> lock() {
    Lock guard(*this);
    if (poisoned_) return std::nullopt;
    return std::optional<Lock>(std::move(guard));
  }

  bool poisoned() {
    std::lock_guard<std::mutex> l(mutex_);
    return poisoned_;
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;  // written only under mutex_
  T data_{};
};

}  // namespace tw
