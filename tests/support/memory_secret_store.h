// A secret store in memory for the tests of the credential and provider areas: nothing
// reaches the system's keyring. It keeps the real store's entry limit (TooLong), counts its
// reads, and each kind of operation can be made to fail. Safe to use from several threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/secret_store.h"

namespace tw::testsupport {

class MemorySecretStore : public platform::SecretStore {
 public:
  using Outcome = platform::SecretOutcome;

  std::optional<platform::SecretEntry> open(std::string_view service, std::string_view account) const override {
    if (fail_open) return std::nullopt;
    return platform::SecretEntry{std::string(service), std::string(account)};
  }
  platform::SecretRead read(const platform::SecretEntry& entry) const override {
    ++reads;
    if (fail_read) return {Outcome::Failure, {}};
    std::lock_guard guard(lock_);
    auto it = entries_.find(key(entry.service, entry.account));
    if (it == entries_.end()) return {Outcome::NoEntry, {}};
    return {Outcome::Ok, it->second};
  }
  Outcome write(const platform::SecretEntry& entry, std::string_view secret) const override {
    if (fail_write) return Outcome::Failure;
    if (platform::utf16_units(secret) > platform::kMaxSecretUnits) return Outcome::TooLong;
    std::lock_guard guard(lock_);
    entries_[key(entry.service, entry.account)] = std::string(secret);
    return Outcome::Ok;
  }
  Outcome remove(const platform::SecretEntry& entry) const override {
    if (fail_remove) return Outcome::Failure;
    std::lock_guard guard(lock_);
    return entries_.erase(key(entry.service, entry.account)) > 0 ? Outcome::Ok : Outcome::NoEntry;
  }
  Outcome remove_service(std::string_view service) const override {
    if (fail_remove) return Outcome::Failure;
    std::lock_guard guard(lock_);
    bool any = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->first.first == service) {
        it = entries_.erase(it);
        any = true;
      } else {
        ++it;
      }
    }
    return any ? Outcome::Ok : Outcome::NoEntry;
  }

  // The text stored at one address, or none; read straight from memory (not counted).
  std::optional<std::string> text(std::string_view service, std::string_view account) const {
    std::lock_guard guard(lock_);
    auto it = entries_.find(key(service, account));
    if (it == entries_.end()) return std::nullopt;
    return it->second;
  }
  // How many entries the store holds.
  std::size_t size() const {
    std::lock_guard guard(lock_);
    return entries_.size();
  }

  // Failure switches: open answers none, the others Failure.
  std::atomic<bool> fail_open{false};
  std::atomic<bool> fail_read{false};
  std::atomic<bool> fail_write{false};
  std::atomic<bool> fail_remove{false};  // remove and remove_service
  // Calls of read(), failed ones included.
  mutable std::atomic<int> reads{0};

 private:
  static std::pair<std::string, std::string> key(std::string_view service, std::string_view account) {
    return {std::string(service), std::string(account)};
  }
  mutable std::mutex lock_;
  mutable std::map<std::pair<std::string, std::string>, std::string> entries_;
};

}  // namespace tw::testsupport
