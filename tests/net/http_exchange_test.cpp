#include "net/http_exchange.h"

#include <gtest/gtest.h>

#include "../support/loopback_http_server.h"
#include "core/version.h"

namespace tw::net {
namespace {

using testsupport::HttpReply;
using testsupport::HttpRequest;
using testsupport::LoopbackHttpServer;

ClientRules rules() {
  ClientRules r;
  r.user_agent = std::string(tw::kUserAgent);
  r.time_limit = std::chrono::seconds(60);
  return r;
}

Request signed_request(std::string url, std::string method = "GET") {
  Request request;
  request.method = std::move(method);
  request.url = std::move(url);
  request.headers = {{"Authorization", "Bearer secret-token", true}, {"Accept", "application/json", false}};
  return request;
}

bool has_header(const Request& request, const std::string& name) {
  for (const Header& h : request.headers)
    if (h.name == name) return true;
  return false;
}

TEST(FollowRedirect, OnlyHttpsAndTheSecretStaysWithItsOrigin) {
  const std::string first = "https://api.example.test/start";
  struct Case {
    long status;
    const char* location;
    const char* next_url;  // null: not followed
    bool keeps_authorization;
  };
  const Case cases[] = {
      {302, "https://api.example.test/moved", "https://api.example.test/moved", true},
      {301, "/relative?page=2", "https://api.example.test/relative?page=2", true},
      {307, "https://API.example.test:443/x", "https://api.example.test/x", true},
      {302, "https://other.example.test/moved", "https://other.example.test/moved", false},
      {308, "https://api.example.test:8443/moved", "https://api.example.test:8443/moved", false},
      {302, "http://api.example.test/moved", nullptr, false},
      {302, "ftp://api.example.test/moved", nullptr, false},
      {302, "https://user:pw@api.example.test/moved", nullptr, false},
      {200, "https://api.example.test/moved", nullptr, false},
      {304, "https://api.example.test/moved", nullptr, false},
  };
  for (const Case& c : cases) {
    auto next = follow_redirect(signed_request(first), first, c.status, c.location);
    if (c.next_url == nullptr) {
      EXPECT_FALSE(next.has_value()) << c.location;
      continue;
    }
    ASSERT_TRUE(next.has_value()) << c.location;
    EXPECT_EQ(next->url, c.next_url);
    EXPECT_EQ(has_header(*next, "Authorization"), c.keeps_authorization) << c.location;
    EXPECT_TRUE(has_header(*next, "Accept")) << c.location;
  }
}

TEST(FollowRedirect, ASecretDroppedOnceDoesNotComeBackOnTheWayHome) {
  const std::string first = "https://api.example.test/start";
  auto away = follow_redirect(signed_request(first), first, 302, "https://cdn.example.test/a");
  ASSERT_TRUE(away.has_value());
  auto back = follow_redirect(*away, first, 302, "https://api.example.test/b");
  ASSERT_TRUE(back.has_value());
  EXPECT_FALSE(has_header(*back, "Authorization"));
}

TEST(FollowRedirect, SeeOtherAndPostRedirectsBecomeGetsWithoutBody) {
  const std::string first = "https://api.example.test/start";
  Request post = signed_request(first, "POST");
  post.body = "{}";
  post.headers.push_back({"Content-Type", "application/json", false});
  for (long status : {301L, 302L, 303L}) {
    auto next = follow_redirect(post, first, status, "/other");
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->method, "GET");
    EXPECT_FALSE(next->body.has_value());
    EXPECT_FALSE(has_header(*next, "Content-Type"));
  }
  for (long status : {307L, 308L}) {
    auto next = follow_redirect(post, first, status, "/other");
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->method, "POST");
    EXPECT_EQ(next->body, std::optional<std::string>("{}"));
  }
}

TEST(SendRequest, SendsMethodHeadersAndBodyAndReadsTheAnswer) {
  LoopbackHttpServer server([](const HttpRequest&) {
    return HttpReply{201, "{\"id\":1}", {{"Link", "<next>; rel=\"next\""}, {"Content-Type", "application/json"}}};
  });
  Request request = signed_request(server.origin() + "/repos?x=1", "POST");
  request.headers.push_back({"Content-Type", "application/json", false});
  request.body = "{\"name\":\"demo\"}";
  Exchange exchange = send_request(rules(), request);
  ASSERT_TRUE(exchange.response.has_value());
  EXPECT_EQ(exchange.response->status, 201);
  EXPECT_EQ(exchange.response->body, "{\"id\":1}");
  EXPECT_TRUE(exchange.response->body_complete);
  EXPECT_EQ(exchange.response->header("link"), std::optional<std::string>("<next>; rel=\"next\""));

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/repos?x=1");
  EXPECT_EQ(seen[0].headers["authorization"], "Bearer secret-token");
  EXPECT_EQ(seen[0].headers["user-agent"], std::string(tw::kUserAgent));
  EXPECT_EQ(seen[0].headers["content-type"], "application/json");
  EXPECT_EQ(seen[0].body, "{\"name\":\"demo\"}");
  EXPECT_EQ(seen[0].headers.count("expect"), 0u);
}

TEST(SendRequest, ARedirectToPlainHttpIsHandedBackUnfollowed) {
  LoopbackHttpServer server;
  server.reply_with(HttpReply{302, "", {{"Location", server.origin() + "/elsewhere"}}});
  Exchange exchange = send_request(rules(), signed_request(server.origin() + "/start"));
  ASSERT_TRUE(exchange.response.has_value());
  EXPECT_EQ(exchange.response->status, 302);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(SendRequest, BrokenAndOversizedBodiesAreMarkedIncomplete) {
  LoopbackHttpServer server;
  HttpReply cut{200, std::string(1000, 'x'), {}};
  cut.cut_after = 10;
  server.reply_with(cut);
  Exchange broken = send_request(rules(), signed_request(server.origin() + "/"));
  ASSERT_TRUE(broken.response.has_value());
  EXPECT_EQ(broken.response->status, 200);
  EXPECT_FALSE(broken.response->body_complete);

  server.reply_with(HttpReply{200, std::string(5000, 'y'), {}});
  ClientRules small = rules();
  small.max_body_bytes = 1000;
  Exchange large = send_request(small, signed_request(server.origin() + "/"));
  ASSERT_TRUE(large.response.has_value());
  EXPECT_FALSE(large.response->body_complete);
}

TEST(SendRequest, NoServerAndInjectedHeaderLinesGiveNoResponse) {
  int closed_port = 0;
  {
    LoopbackHttpServer gone;
    closed_port = gone.port();
  }
  Exchange refused = send_request(rules(), signed_request("http://127.0.0.1:" + std::to_string(closed_port) + "/"));
  EXPECT_FALSE(refused.response.has_value());
  EXPECT_EQ(refused.failure, ExchangeFailure::NoResponse);

  LoopbackHttpServer server([](const HttpRequest&) { return HttpReply{200, "{}", {}}; });
  Request injected = signed_request(server.origin() + "/");
  injected.headers[0].value = "Bearer x\r\nX-Injected: 1";
  Exchange exchange = send_request(rules(), injected);
  EXPECT_FALSE(exchange.response.has_value());
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace tw::net
