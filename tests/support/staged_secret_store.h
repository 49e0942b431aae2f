// A secret store in memory that stages its reads, for the tests of sign-ins used by several
// calls at once: the first reads can be made to wait for one another (so every caller holds
// what it read before any of them goes on), and a one-shot hook can run right after a chosen
// read, as another call would between this call's read and what it does next.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "memory_secret_store.h"

namespace tw::testsupport {

class StagedSecretStore : public MemorySecretStore {
 public:
  // The first `readers` reads each wait until that many reads were made (bounded generously,
  // so a caller that never reads only makes the test slower).
  void gather_first_reads(int readers) {
    std::lock_guard guard(stage_lock_);
    gather_ = readers;
  }
  // Runs `hook` once, right after the `occurrence`-th read of an account containing
  // `account_part` returned (the read's answer is the text stored before the hook ran).
  void after_read(std::string account_part, int occurrence, std::function<void()> hook) {
    std::lock_guard guard(stage_lock_);
    hook_account_ = std::move(account_part);
    hook_occurrence_ = occurrence;
    hook_ = std::move(hook);
  }

  platform::SecretRead read(const platform::SecretEntry& entry) const override {
    platform::SecretRead answer = MemorySecretStore::read(entry);
    std::function<void()> hook;
    {
      std::unique_lock guard(stage_lock_);
      if (gathered_ < gather_) {
        ++gathered_;
        gathered_changed_.notify_all();
        gathered_changed_.wait_for(guard, std::chrono::seconds(60), [this] { return gathered_ >= gather_; });
      }
      if (hook_ && entry.account.find(hook_account_) != std::string::npos && --hook_occurrence_ == 0)
        hook = std::exchange(hook_, nullptr);
    }
    if (hook) hook();
    return answer;
  }

 private:
  mutable std::mutex stage_lock_;
  mutable std::condition_variable gathered_changed_;
  int gather_ = 0;
  mutable int gathered_ = 0;
  std::string hook_account_;
  mutable int hook_occurrence_ = 0;
  mutable std::function<void()> hook_;
};

}  // namespace tw::testsupport
