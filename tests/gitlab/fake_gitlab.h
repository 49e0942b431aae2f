// Fixtures of the GitLab tests: a fake GitLab API on 127.0.0.1 (the client's API root points
// at it), an in-memory credential store holding the sign-in, and small JSON builders.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../credentials/broker_env_fixture.h"
#include "../support/loopback_http_server.h"
#include "../support/memory_secret_store.h"
#include "core/json.h"
#include "credentials/stored_sign_ins.h"
#include "gitlab/services.h"
#include "platform/secret_store.h"

namespace tw::gitlab::testing {

using testsupport::HttpReply;
using testsupport::HttpRequest;

using MemoryStore = testsupport::MemorySecretStore;

inline constexpr std::uint64_t kFarFuture = 4'000'000'000;

// One GitLab project as the API writes it; `http` is its HTTPS clone address.
inline Json project_json(std::uint64_t id, const std::string& path = "group/app",
                         const std::string& http = "https://gitlab.com/group/app.git") {
  Json p = Json::object();
  p["id"] = id;
  p["name"] = "App " + std::to_string(id);
  p["path_with_namespace"] = path;
  p["description"] = "Descripción";
  p["visibility"] = "private";
  p["web_url"] = "https://gitlab.com/" + path;
  p["http_url_to_repo"] = http;
  p["ssh_url_to_repo"] = "git@gitlab.com:" + path + ".git";
  p["last_activity_at"] = "2026-01-02T03:04:05.000Z";
  p["namespace"] = Json{{"name", "Group"}, {"full_path", "group"}, {"id", 9}};
  return p;
}

inline std::string page_of(std::size_t count, std::uint64_t first_id) {
  Json page = Json::array();
  for (std::size_t i = 0; i < count; ++i) page.push_back(project_json(first_id + i));
  return page.dump();
}

// The query value of `key` in a request target, or "" when absent.
inline std::string query_value(const std::string& target, const std::string& key) {
  const std::size_t start = target.find('?');
  if (start == std::string::npos) return "";
  std::string rest = target.substr(start + 1);
  for (std::size_t at = 0; at <= rest.size();) {
    std::size_t end = rest.find('&', at);
    if (end == std::string::npos) end = rest.size();
    const std::string pair = rest.substr(at, end - at);
    if (pair.starts_with(key + "=")) return pair.substr(key.size() + 1);
    at = end + 1;
  }
  return "";
}

// Requests go to a loopback server; the sign-in lives in memory. The broker variable points
// at the same server, so a renewal never leaves the machine either.
class FakeGitLab : public ::testing::Test {
 protected:
  void SetUp() override { broker_.set(server_.origin()); }

  GitLabServices services() const {
    GitLabServices s;
    s.api.root = server_.origin() + "/api/v4/";
    s.store = &store_;
    return s;
  }

  void sign_in(std::vector<std::string> scopes, std::string token = "gl-token") {
    credentials::StoredGitLabCredential credential{std::move(token), "gl-refresh", kFarFuture, std::move(scopes)};
    ASSERT_TRUE(credentials::save_gitlab_credential(credential, store_));
  }

  // Answers by request path (without the query); unknown paths get 404.
  void route(std::map<std::string, std::function<HttpReply(const HttpRequest&)>> routes) {
    server_.set_handler([routes = std::move(routes)](const HttpRequest& request) {
      const std::string path = request.target.substr(0, request.target.find('?'));
      auto it = routes.find(path);
      if (it == routes.end()) return HttpReply{404, "{\"message\":\"404 Not Found\"}", {}};
      return it->second(request);
    });
  }

  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const HttpRequest& r : server_.requests()) out.push_back(r.method + " " + r.target);
    return out;
  }

  testsupport::LoopbackHttpServer server_;
  brokertest::BrokerUrlVariable broker_;
  MemoryStore store_;
};

inline std::function<HttpReply(const HttpRequest&)> answer(int status, std::string body) {
  return [status, body = std::move(body)](const HttpRequest&) { return HttpReply{status, body, {}}; };
}

}  // namespace tw::gitlab::testing
