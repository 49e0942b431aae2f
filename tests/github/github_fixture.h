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
#include "../support/memory_secret_store.h"
#include "credentials/store.h"
#include "credentials/stored_sign_ins.h"
#include "github/api.h"
#include "platform/secret_store.h"

namespace tw::githubtest {

using testsupport::HttpReply;
using testsupport::HttpRequest;
using testsupport::LoopbackHttpServer;

// The shared memory store, which also reads the GitHub sign-in's stored text back.
class MemoryStore final : public testsupport::MemorySecretStore {
 public:
  // The GitHub sign-in's stored text, or none.
  std::optional<std::string> github_text() const {
    return text(credentials::kGitHubService, credentials::kGitHubWebHost);
  }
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
