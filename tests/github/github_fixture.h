// A fake GitHub API on 127.0.0.1, a secret store in memory and a fixed clock, so the GitHub
// client and commands run against real HTTP without touching the user's keyring or GitHub.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "../credentials/broker_env_fixture.h"
#include "../support/loopback_http_server.h"
#include "credentials/store.h"
#include "credentials/stored_sign_ins.h"
#include "github/api.h"
#include "platform/secret_store.h"

namespace tw::githubtest {

using testsupport::HttpReply;
using testsupport::HttpRequest;
using testsupport::LoopbackHttpServer;

// A secret store in memory; each operation can be made to fail.
class MemoryStore final : public platform::SecretStore {
 public:
  using Outcome = platform::SecretOutcome;
  std::optional<platform::SecretEntry> open(std::string_view service, std::string_view account) const override {
    std::lock_guard guard(lock_);
    if (fail_open) return std::nullopt;
    return platform::SecretEntry{std::string(service), std::string(account)};
  }
  platform::SecretRead read(const platform::SecretEntry& entry) const override {
    std::lock_guard guard(lock_);
    ++reads;
    if (fail_read) return {Outcome::Failure, {}};
    auto it = entries_.find({entry.service, entry.account});
    if (it == entries_.end()) return {Outcome::NoEntry, {}};
    return {Outcome::Ok, it->second};
  }
  Outcome write(const platform::SecretEntry& entry, std::string_view secret) const override {
    std::lock_guard guard(lock_);
    if (fail_write) return Outcome::Failure;
    entries_[{entry.service, entry.account}] = std::string(secret);
    return Outcome::Ok;
  }
  Outcome remove(const platform::SecretEntry& entry) const override {
    std::lock_guard guard(lock_);
    if (fail_remove) return Outcome::Failure;
    return entries_.erase({entry.service, entry.account}) ? Outcome::Ok : Outcome::NoEntry;
  }
  Outcome remove_service(std::string_view service) const override {
    std::lock_guard guard(lock_);
    if (fail_remove) return Outcome::Failure;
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
  // The GitHub sign-in's stored text, or none.
  std::optional<std::string> github_text() const {
    std::lock_guard guard(lock_);
    auto it = entries_.find({std::string(credentials::kGitHubService), std::string(credentials::kGitHubWebHost)});
    if (it == entries_.end()) return std::nullopt;
    return it->second;
  }

  bool fail_open = false;
  bool fail_read = false;
  bool fail_write = false;
  bool fail_remove = false;
  mutable int reads = 0;

 private:
  mutable std::mutex lock_;
  mutable std::map<std::pair<std::string, std::string>, std::string> entries_;
};

inline constexpr std::uint64_t kNow = 1'800'000'000;

// A fake GitHub (server_), a fake broker (broker_, through TARNWICK_OAUTH_BROKER_URL) and an
// api() that points the client at the fake GitHub with the memory store and the fixed clock.
class GitHubApiTest : public ::testing::Test {
 protected:
  void SetUp() override { broker_variable_.set(broker_.origin()); }

  github::GitHubApi api() const {
    github::GitHubApi api;
    api.root = server_.origin() + "/";
    api.store = &store_;
    api.clock = [this] { return now_; };
    return api;
  }

  // Stores a sign-in with the given token and expiries.
  void sign_in(const std::string& token = "gho_token", std::optional<std::uint64_t> expires_at = std::nullopt,
               std::optional<std::string> refresh = std::nullopt,
               std::optional<std::uint64_t> refresh_expires_at = std::nullopt) {
    credentials::StoredGitHubCredential credential{token, std::move(refresh), expires_at, refresh_expires_at};
    ASSERT_TRUE(credentials::save_github_credential(credential, store_));
  }
  std::optional<credentials::StoredGitHubCredential> stored() const {
    auto loaded = credentials::load_stored_github_credential(store_);
    EXPECT_TRUE(loaded);
    return loaded ? loaded.value() : std::nullopt;
  }

  // Answers every request with a JSON body and a status.
  void answer(int status, std::string body) { server_.reply_with(HttpReply{status, std::move(body), {}}); }

  LoopbackHttpServer server_;
  LoopbackHttpServer broker_;
  brokertest::BrokerUrlVariable broker_variable_;
  MemoryStore store_;
  std::uint64_t now_ = kNow;
};

}  // namespace tw::githubtest
