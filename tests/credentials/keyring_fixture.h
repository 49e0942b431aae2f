// Tests of the stored sign-ins run against a real Secret Service, and only a private one: a
// session bus started by dbus-run-session (the test script starts an unlocked keyring on it).
// Every test starts and ends with the three providers' services empty.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "credentials/store.h"
#include "platform/process.h"
#include "platform/secret_store.h"

namespace tw::credtest {

// True on a bus that dbus-run-session started, never on the user's own session bus.
inline bool private_session_bus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr) return false;
  const std::string_view text(address);
  return text.starts_with("unix:path=/tmp/dbus-") || text.starts_with("unix:abstract=/tmp/dbus-");
}

inline void clear_provider_services() {
  const platform::SecretStore& store = platform::system_secret_store();
  for (std::string_view service :
       {credentials::kGitHubService, credentials::kGitLabService, credentials::kBitbucketService})
    (void)store.remove_service(service);
}

class KeyringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!private_session_bus()) GTEST_SKIP() << "needs a private session bus with a keyring (dbus-run-session)";
    clear_provider_services();
  }
  void TearDown() override {
    if (private_session_bus()) clear_provider_services();
  }
  const platform::SecretStore& store() const { return platform::system_secret_store(); }

  // Puts a text under an address directly, as another program (or an older version) would.
  void put(std::string_view service, std::string_view account, std::string_view text) const {
    auto entry = store().open(service, account);
    ASSERT_TRUE(entry);
    ASSERT_EQ(store().write(*entry, text), platform::SecretOutcome::Ok);
  }
  // The text stored under an address, or none.
  std::optional<std::string> get(std::string_view service, std::string_view account) const {
    auto entry = store().open(service, account);
    if (!entry) return std::nullopt;
    auto read = store().read(*entry);
    if (read.outcome != platform::SecretOutcome::Ok) return std::nullopt;
    return read.secret;
  }
};

// The system store with chosen operations failing, and a log of every call ("open",
// "read", "write", "remove" with the account name), to check failure messages and order.
class ScriptedStore final : public platform::SecretStore {
 public:
  using Outcome = platform::SecretOutcome;
  // Each rule: which operation ("open", "read", "write", "remove") on an account that
  // contains `account_part` gets `outcome` (for open: any outcome but Ok means failure).
  struct Rule {
    std::string operation;
    std::string account_part;
    Outcome outcome;
  };
  std::vector<Rule> rules;
  mutable std::vector<std::string> calls;

  std::optional<platform::SecretEntry> open(std::string_view service, std::string_view account) const override {
    log("open", account);
    if (auto forced = rule("open", account); forced && *forced != Outcome::Ok) return std::nullopt;
    return real().open(service, account);
  }
  platform::SecretRead read(const platform::SecretEntry& entry) const override {
    log("read", entry.account);
    if (auto forced = rule("read", entry.account)) return {*forced, {}};
    return real().read(entry);
  }
  Outcome write(const platform::SecretEntry& entry, std::string_view secret) const override {
    log("write", entry.account);
    if (auto forced = rule("write", entry.account)) return *forced;
    return real().write(entry, secret);
  }
  Outcome remove(const platform::SecretEntry& entry) const override {
    log("remove", entry.account);
    if (auto forced = rule("remove", entry.account)) return *forced;
    return real().remove(entry);
  }
  Outcome remove_service(std::string_view service) const override {
    log("remove_service", service);
    if (auto forced = rule("remove_service", "")) return *forced;
    return real().remove_service(service);
  }

 private:
  static const platform::SecretStore& real() { return platform::system_secret_store(); }
  void log(const char* operation, std::string_view account) const {
    calls.push_back(std::string(operation) + " " + std::string(account));
  }
  std::optional<Outcome> rule(std::string_view operation, std::string_view account) const {
    for (const Rule& r : rules)
      if (r.operation == operation && account.find(r.account_part) != std::string_view::npos) return r.outcome;
    return std::nullopt;
  }
};

}  // namespace tw::credtest
