// One session renewal per provider and store at a time. GitHub and GitLab accept a refresh
// token once, so callers that find their session due at the same moment must not each send
// it: the first runs the renewal, the others wait for it and share its outcome. The renewal
// itself re-reads the stored session first, so a caller that arrives just after another
// renewal finished uses the session that renewal stored instead of renewing it again.
#pragma once

#include <exception>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "core/result.h"
#include "credentials/store_epoch.h"
#include "platform/secret_store.h"

namespace tw::credentials {

template <class T>
class RenewalFlights {
 public:
  // Runs `renew`, or waits for the one running for the same provider and store and answers
  // its outcome. `renew` must not renew the same provider again itself.
  Result<T> run(CredentialProvider provider, const platform::SecretStore& store,
                const std::function<Result<T>()>& renew) {
    const Key key{provider, &store};
    std::promise<Result<T>> promise;
    {
      std::unique_lock guard(lock_);
      if (auto running = running_.find(key); running != running_.end()) {
        std::shared_future<Result<T>> outcome = running->second;
        guard.unlock();
        return outcome.get();
      }
      running_.emplace(key, promise.get_future().share());
    }
    std::optional<Result<T>> outcome;
    try {
      outcome.emplace(renew());
    } catch (...) {
      finish(key);
      promise.set_exception(std::current_exception());
      throw;
    }
    // Later callers start their own renewal, which finds the session this one stored.
    finish(key);
    promise.set_value(*outcome);
    return std::move(*outcome);
  }

 private:
  using Key = std::pair<CredentialProvider, const platform::SecretStore*>;

  void finish(const Key& key) {
    std::lock_guard guard(lock_);
    running_.erase(key);
  }

  std::mutex lock_;
  std::map<Key, std::shared_future<Result<T>>> running_;
};

// The renewals of one kind of session (one per result type).
template <class T>
Result<T> renew_once(CredentialProvider provider, const platform::SecretStore& store,
                     const std::function<Result<T>()>& renew) {
  static RenewalFlights<T> flights;
  return flights.run(provider, store, renew);
}

}  // namespace tw::credentials
