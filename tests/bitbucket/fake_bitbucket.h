// Test doubles of the Bitbucket area: a credential store in memory, a Bitbucket API on
// 127.0.0.1 answering by request path, and the sign-ins the tests store.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "../support/loopback_http_server.h"
#include "../support/memory_secret_store.h"
#include "bitbucket/api.h"
#include "credentials/bitbucket_store.h"
#include "platform/secret_store.h"

namespace tw::bbtest {

// Entries kept in memory; nothing reaches the system's store.
using MemoryStore = testsupport::MemorySecretStore;

inline credentials::StoredBitbucketCredential oauth_sign_in(std::vector<std::string> scopes = {"repository:write"}) {
  credentials::StoredBitbucketCredential session;
  session.auth_type = "oauth";
  session.token = "access-token-1";
  session.refresh_token = "refresh-token-1";
  session.scopes = std::move(scopes);
  return session;
}

inline credentials::StoredBitbucketCredential api_token_sign_in(std::string email = "ana@example.com") {
  credentials::StoredBitbucketCredential session;
  session.auth_type = "apiToken";
  session.email = std::move(email);
  session.token = "api-token-1";
  return session;
}

// A Bitbucket API on 127.0.0.1: handlers by "METHOD /path?query" (the API root's path
// left out), 404 with a Bitbucket error body for everything else.
class FakeApi {
 public:
  using Reply = testsupport::HttpReply;

  FakeApi() : server_([this](const testsupport::HttpRequest& request) { return answer(request); }) {
    service_.api_root = root();
    service_.store = &store_;
  }

  std::string root() const { return server_.origin() + "/2.0/"; }
  // An address on the fake API (path without the root's "/2.0/").
  std::string url(const std::string& path) const { return root() + path; }
  const bitbucket::Service& service() const { return service_; }
  MemoryStore& store() { return store_; }

  void on(const std::string& method_and_target, Reply reply) {
    std::lock_guard guard(lock_);
    routes_[method_and_target] = std::move(reply);
  }
  void on_json(const std::string& method_and_target, const std::string& body, int status = 200) {
    on(method_and_target, Reply{status, body, {}});
  }
  std::vector<testsupport::HttpRequest> requests() const { return server_.requests(); }
  std::size_t request_count() const { return server_.requests().size(); }

  void sign_in(const credentials::StoredBitbucketCredential& session) {
    auto saved = credentials::save_bitbucket_credential(session, store_);
    if (!saved) throw std::runtime_error(saved.error());
  }

 private:
  Reply answer(const testsupport::HttpRequest& request) {
    std::string target = request.target;
    if (target.starts_with("/2.0/")) target.erase(0, 5);
    std::lock_guard guard(lock_);
    auto it = routes_.find(request.method + " " + target);
    if (it == routes_.end()) return Reply{404, R"({"error":{"message":"not routed"}})", {}};
    return it->second;
  }

  MemoryStore store_;
  bitbucket::Service service_;
  mutable std::mutex lock_;
  std::map<std::string, Reply> routes_;
  testsupport::LoopbackHttpServer server_;  // last: stops before the routes go
};

}  // namespace tw::bbtest
