#include "oauth_broker/broker_client.h"

#include <gtest/gtest.h>

#include <string>

#include "../credentials/broker_env_fixture.h"
#include "core/version.h"

namespace tw::oauth_broker {
namespace {

using testsupport::HttpReply;

constexpr std::string_view kUnreadable = "El servicio OAuth devolvió una respuesta que Tarnwick no pudo leer.";
constexpr std::string_view kStartInvalid = "El servicio OAuth devolvió una conexión no válida.";
constexpr std::string_view kStartRefused = "El servicio OAuth no pudo iniciar la conexión.";

const std::string kFlow20(20, 'a');
const std::string kSecret32(32, 's');

// A start answer with one field replaced by raw JSON text.
std::string start_body(const std::string& flow = "\"" + std::string(20, 'a') + "\"",
                       const std::string& secret = "\"" + std::string(32, 's') + "\"",
                       const std::string& address = "\"https://github.com/login/oauth/authorize?client_id=x\"",
                       const std::string& expires = "600", const std::string& interval = "5") {
  return "{\"flowId\":" + flow + ",\"pollSecret\":" + secret + ",\"authorizationUrl\":" + address +
         ",\"expiresInSeconds\":" + expires + ",\"intervalSeconds\":" + interval + "}";
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

using BrokerClient = brokertest::FakeBrokerTest;

TEST_F(BrokerClient, StartSendsABarePostAndReturnsTheNormalisedAddress) {
  server_.reply_with(HttpReply{
      200, start_body(quoted("Flow-id_0123456789abc"), quoted(kSecret32),
                      quoted("https://GitHub.com:443/login/oauth/authorize?client_id=x&state=y"), "900", "30")});
  auto start = start_oauth_flow(OAuthProvider::GitHub);
  ASSERT_TRUE(start) << start.error();
  EXPECT_EQ(start.value().flow_id, "Flow-id_0123456789abc");
  EXPECT_EQ(start.value().poll_secret, kSecret32);
  EXPECT_EQ(start.value().authorization_url, "https://github.com/login/oauth/authorize?client_id=x&state=y");
  EXPECT_EQ(start.value().expires_in_seconds, 900u);
  EXPECT_EQ(start.value().interval_seconds, 30u);

  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/v1/oauth/github/start");
  EXPECT_EQ(request.body, "");
  EXPECT_EQ(request.headers.at("user-agent"), std::string(tw::kUserAgent));
  for (const char* absent : {"content-type", "authorization", "cookie", "accept"})
    EXPECT_EQ(request.headers.count(absent), 0u) << absent;
}

TEST_F(BrokerClient, StartAnswersAreCheckedFieldByField) {
  struct Case {
    std::string body;
    std::string_view message;  // empty: accepted
  };
  const std::string flow = quoted(kFlow20);
  const std::string secret = quoted(kSecret32);
  const std::string address = quoted("https://github.com/login/oauth/authorize");
  const Case cases[] = {
      {start_body(quoted(std::string(64, 'Z'))), ""},
      {start_body(quoted(std::string(19, 'a'))), kStartInvalid},
      {start_body(quoted(std::string(65, 'a'))), kStartInvalid},
      {start_body(quoted(std::string(19, 'a') + ".")), kStartInvalid},
      {start_body(flow, quoted(std::string(31, 's'))), kStartInvalid},
      {start_body(flow, quoted(std::string(128, 's'))), ""},
      {start_body(flow, quoted(std::string(129, 's'))), kStartInvalid},
      {start_body(flow, quoted(std::string(31, 's') + "\\u0007")), kStartInvalid},
      {start_body(flow, quoted(std::string(31, 's') + "\\u0085")), kStartInvalid},
      {start_body(flow, secret, address, "0"), kStartInvalid},
      {start_body(flow, secret, address, "901"), kStartInvalid},
      {start_body(flow, secret, address, "1", "1"), ""},
      {start_body(flow, secret, address, "600", "0"), kStartInvalid},
      {start_body(flow, secret, address, "600", "31"), kStartInvalid},
      {start_body(flow, secret, address, "-5"), kUnreadable},
      {start_body(flow, secret, address, "10.5"), kUnreadable},
      {start_body(flow, secret, address, "\"600\""), kUnreadable},
      {start_body(flow, secret, address, "null"), kUnreadable},
      {start_body(flow, secret, address, "18446744073709551616"), kUnreadable},
      {start_body() + " \n\t\r", ""},
      {start_body() + " x", kUnreadable},
      {start_body() + "{}", kUnreadable},
      {"{\"flowId\":" + flow + "," + start_body().substr(1), kUnreadable},
      {"{\"extra\":[1,{\"a\":1}]," + start_body().substr(1), ""},
      {"[]", kUnreadable},
      {"", kUnreadable},
      {start_body(flow, secret, quoted("https://github.com/login/oauth/authorize?" + std::string(2048, 'q'))),
       kStartInvalid},
      {start_body(flow, secret, quoted("no address")),
       "El proveedor devolvió una dirección de autorización no válida."},
      {start_body(flow, secret, quoted("https://github.com/login/oauth/authorize/")),
       "El servicio OAuth devolvió una dirección de autorización inesperada."},
      {start_body(flow, secret, quoted("http://github.com/login/oauth/authorize")),
       "El servicio OAuth devolvió una dirección de autorización inesperada."},
      {start_body(flow, secret, quoted("https://github.com/login/oauth/authorize#x")),
       "El servicio OAuth devolvió una dirección de autorización inesperada."},
  };
  for (const Case& c : cases) {
    server_.reply_with(HttpReply{200, c.body, {}});
    auto start = start_oauth_flow(OAuthProvider::GitHub);
    if (c.message.empty()) {
      EXPECT_TRUE(start) << c.body << ": " << (start ? "" : start.error());
    } else {
      ASSERT_FALSE(start) << c.body;
      EXPECT_EQ(start.error(), c.message) << c.body;
    }
  }
}

TEST_F(BrokerClient, RefusedAnswersCarryTheBrokersUsableErrorOrTheFixedSentence) {
  struct Case {
    int status;
    std::string body;
    std::string expected;
  };
  const std::string error300 = std::string(150, 'e') + "\n" + std::string(149, 'f');
  const Case cases[] = {
      {500, "{\"error\":\"Proveedor caído\"}", "Proveedor caído"},
      {400, "{\"error\":\"" + std::string(150, 'e') + "\\n" + std::string(149, 'f') + "\"}", error300},
      {400, "{\"error\":\"" + std::string(301, 'e') + "\"}", std::string(kStartRefused)},
      {400, "{\"error\":\"   \"}", std::string(kStartRefused)},
      {400, "{\"error\":null}", std::string(kStartRefused)},
      {400, "{\"error\":7}", std::string(kStartRefused)},
      {400, "<html>oops</html>", std::string(kStartRefused)},
      {404, "", std::string(kStartRefused)},
      {300, start_body(), std::string(kStartRefused)},
  };
  for (const Case& c : cases) {
    server_.reply_with(HttpReply{c.status, c.body, {}});
    auto start = start_oauth_flow(OAuthProvider::GitLab);
    ASSERT_FALSE(start) << c.body;
    EXPECT_EQ(start.error(), c.expected) << c.status << " " << c.body;
    EXPECT_EQ(start.error().find(std::to_string(c.status)), std::string::npos);
  }
}

TEST_F(BrokerClient, RedirectsAreNotFollowed) {
  server_.set_handler([this](const testsupport::HttpRequest& request) {
    if (request.target.find("/elsewhere") == 0) return HttpReply{200, start_body(), {}};
    return HttpReply{302, "", {{"Location", server_.origin() + "/elsewhere"}}};
  });
  auto start = start_oauth_flow(OAuthProvider::GitHub);
  ASSERT_FALSE(start);
  EXPECT_EQ(start.error(), kStartRefused);
  server_.reply_with(HttpReply{307, "{\"error\":\"Movido\"}", {{"Location", server_.origin() + "/elsewhere"}}});
  auto refresh = refresh_oauth_tokens(OAuthProvider::GitLab, "refresh-token");
  ASSERT_FALSE(refresh);
  EXPECT_EQ(refresh.error(), "Movido");
  for (const auto& request : server_.requests()) EXPECT_EQ(request.target.find("/elsewhere"), std::string::npos);
  EXPECT_EQ(server_.requests().size(), 2u);
}

TEST_F(BrokerClient, TransportFailuresReadAsTheCallsOwnSentence) {
  int closed_port = 0;
  {
    testsupport::LoopbackHttpServer gone;
    closed_port = gone.port();
  }
  variable_.set("http://127.0.0.1:" + std::to_string(closed_port));
  auto start = start_oauth_flow(OAuthProvider::GitHub);
  ASSERT_FALSE(start);
  EXPECT_EQ(start.error(), "No se pudo iniciar la conexión segura. Comprueba tu conexión a internet.");
  auto poll = poll_oauth_flow(OAuthProvider::GitHub, kFlow20, kSecret32);
  ASSERT_FALSE(poll);
  EXPECT_EQ(poll.error(), "No se pudo comprobar la autorización. Inténtalo de nuevo.");
  auto refresh = refresh_oauth_tokens(OAuthProvider::GitHub, "r");
  ASSERT_FALSE(refresh);
  EXPECT_EQ(refresh.error(), "No se pudo renovar la sesión. Inténtalo de nuevo.");

  variable_.set("http://example.com");
  auto insecure = start_oauth_flow(OAuthProvider::GitHub);
  ASSERT_FALSE(insecure);
  EXPECT_EQ(insecure.error(), "El servicio OAuth debe usar una dirección HTTPS segura.");
}

TEST_F(BrokerClient, PollSendsTheFlowAndDecidesByStatus) {
  struct Case {
    int status;
    std::string body;
    std::string message;  // empty: success
    bool pending = false;
  };
  const std::string tokens = "{\"accessToken\":\"acc\",\"refreshToken\":null,\"expiresIn\":3600,\"scope\":\"api\"}";
  const std::string error300(300, 'x');
  const Case cases[] = {
      {200, "{\"status\":\"pending\",\"tokens\":{\"accessToken\":\"\"},\"error\":\"ignored\"}", "", true},
      {200, "{\"status\":\"complete\",\"tokens\":" + tokens + "}", ""},
      {200, "{\"status\":\"Pending\"}", "El servicio OAuth devolvió un estado desconocido."},
      {200, "{\"status\":\"complete\"}", "El proveedor no devolvió una sesión válida."},
      {200, "{\"status\":\"complete\",\"tokens\":{\"accessToken\":\"\"}}",
       "El proveedor no devolvió una sesión válida."},
      {200, "{\"status\":\"complete\",\"tokens\":{\"accessToken\":\"" + std::string(4097, 'a') + "\"}}",
       "El proveedor no devolvió una sesión válida."},
      {200, "{\"status\":\"complete\",\"tokens\":{\"accessToken\":\"a\",\"refreshToken\":\"\"}}",
       "El proveedor no devolvió una sesión válida."},
      {200, "{\"status\":\"complete\",\"tokens\":{\"refreshToken\":\"r\"}}", std::string(kUnreadable)},
      {200, "{\"status\":\"failed\",\"error\":\"" + error300 + "\"}", error300},
      {200, "{\"status\":\"failed\",\"error\":\" denegado \"}", " denegado "},
      {200, "{\"status\":\"failed\",\"error\":\"" + std::string(301, 'x') + "\"}", "La autorización no se completó."},
      {200, "{\"status\":\"failed\",\"error\":\"   \"}", "La autorización no se completó."},
      {200, "{\"status\":\"failed\",\"error\":\"a\\nb\"}", "La autorización no se completó."},
      {200, "{\"status\":\"failed\"}", "La autorización no se completó."},
      {200, "{\"tokens\":null}", std::string(kUnreadable)},
      {200, "{\"status\":\"pending\",\"status\":\"pending\"}", std::string(kUnreadable)},
      {200, "{\"status\":\"complete\",\"tokens\":{\"accessToken\":\"a\",\"accessToken\":\"b\"}}",
       std::string(kUnreadable)},
      {500, "{\"error\":\"Flujo desconocido\"}", "Flujo desconocido"},
      {500, "nope", "El servicio OAuth no pudo comprobar la autorización."},
  };
  for (const Case& c : cases) {
    server_.reply_with(HttpReply{c.status, c.body, {}});
    auto poll = poll_oauth_flow(OAuthProvider::Bitbucket, kFlow20, kSecret32);
    if (c.message.empty()) {
      ASSERT_TRUE(poll) << c.body << ": " << poll.error();
      EXPECT_EQ(poll.value().pending(), c.pending) << c.body;
    } else {
      ASSERT_FALSE(poll) << c.body;
      EXPECT_EQ(poll.error(), c.message) << c.body;
    }
  }
  server_.reply_with(HttpReply{200, "{\"status\":\"complete\",\"tokens\":" + tokens + "}", {}});
  auto done = poll_oauth_flow(OAuthProvider::Bitbucket, kFlow20, kSecret32);
  ASSERT_TRUE(done) << done.error();
  ASSERT_FALSE(done.value().pending());
  EXPECT_EQ(*done.value().tokens, (OAuthTokens{"acc", std::nullopt, 3600, std::nullopt, "api"}));

  const auto request = server_.requests().back();
  EXPECT_EQ(request.target, "/v1/oauth/bitbucket/poll");
  EXPECT_EQ(request.body, "{\"flowId\":\"" + kFlow20 + "\",\"pollSecret\":\"" + kSecret32 + "\"}");
  EXPECT_EQ(request.headers.at("content-type"), "application/json");
  EXPECT_EQ(request.headers.count("authorization"), 0u);
}

TEST_F(BrokerClient, RefreshChecksTheTokenFirstAndKeepsItWhenNoneComesBack) {
  for (const std::string& bad : {std::string(), std::string(4097, 'r'), std::string("r\tr")}) {
    auto refused = refresh_oauth_tokens(OAuthProvider::GitLab, bad);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "El token de renovación no es válido.");
  }
  EXPECT_TRUE(server_.requests().empty());

  struct Case {
    int status;
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {200, "{\"tokens\":{\"accessToken\":\"a\"}}",
       "El servicio OAuth devolvió una renovación que Tarnwick no pudo leer."},
      {200, "{\"status\":\"failed\",\"error\":\"x\"}", "El proveedor no devolvió una sesión renovada válida."},
      {200, "{\"status\":\"x\",\"tokens\":{\"accessToken\":\"\"}}",
       "El proveedor no devolvió una sesión renovada válida."},
      {401, "{}", "No se pudo renovar la sesión. Conecta la cuenta de nuevo."},
      {401, "{\"error\":\"Token revocado\"}", "Token revocado"},
  };
  for (const Case& c : cases) {
    server_.reply_with(HttpReply{c.status, c.body, {}});
    auto refresh = refresh_oauth_tokens(OAuthProvider::GitLab, "old-refresh");
    ASSERT_FALSE(refresh) << c.body;
    EXPECT_EQ(refresh.error(), c.message) << c.body;
  }

  server_.reply_with(
      HttpReply{200, "{\"status\":\"anything\",\"tokens\":{\"accessToken\":\"new\",\"expiresIn\":60}}", {}});
  auto kept = refresh_oauth_tokens(OAuthProvider::GitLab, "old refresh");
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ(kept.value().access_token, "new");
  EXPECT_EQ(kept.value().refresh_token, "old refresh");
  EXPECT_EQ(kept.value().expires_in, 60u);
  const auto request = server_.requests().back();
  EXPECT_EQ(request.target, "/v1/oauth/gitlab/refresh");
  EXPECT_EQ(request.body, "{\"refreshToken\":\"old refresh\"}");
  EXPECT_EQ(request.headers.at("content-type"), "application/json");

  server_.reply_with(
      HttpReply{200, "{\"status\":\"ok\",\"tokens\":{\"accessToken\":\"n\",\"refreshToken\":\"r2\"}}", {}});
  auto replaced = refresh_oauth_tokens(OAuthProvider::GitHub, "old");
  ASSERT_TRUE(replaced) << replaced.error();
  EXPECT_EQ(replaced.value().refresh_token, "r2");
}

TEST_F(BrokerClient, ABrokerBelowAPathPrefixIsAddressedThere) {
  variable_.set(server_.origin() + "/broker/");
  server_.reply_with(HttpReply{200, "{\"status\":\"pending\"}", {}});
  auto poll = poll_oauth_flow(OAuthProvider::GitLab, kFlow20, kSecret32);
  ASSERT_TRUE(poll) << poll.error();
  EXPECT_EQ(server_.requests().back().target, "/broker/v1/oauth/gitlab/poll");
}

}  // namespace
}  // namespace tw::oauth_broker
