#include "oauth_broker/broker_url.h"

#include <gtest/gtest.h>

#include "../credentials/broker_env_fixture.h"
#include "app/headless_app.h"
#include "oauth_broker/broker_client.h"

namespace tw::oauth_broker {
namespace {

constexpr std::string_view kInvalid = "La dirección del servicio OAuth de Tarnwick no es válida.";
constexpr std::string_view kInsecure = "El servicio OAuth debe usar una dirección HTTPS segura.";

TEST(BrokerBaseAddress, BlankOrMissingVariableFallsBackToTheBuiltInAddress) {
  for (const char* value : {static_cast<const char*>(nullptr), "", "   ", " \t\n", "\xff\xfe"})
    EXPECT_EQ(broker_base_candidate(value), kDefaultBrokerUrl) << (value ? value : "(unset)");
  EXPECT_EQ(broker_base_candidate("  http://localhost:8080  "), "http://localhost:8080");
  auto base = check_broker_base(kDefaultBrokerUrl);
  ASSERT_TRUE(base) << base.error();
  EXPECT_EQ(base.value().scheme, "https");

  brokertest::BrokerUrlVariable variable;
  for (const char* value : {"", "   "}) {
    variable.set(value);
    EXPECT_TRUE(oauth_broker_configured()) << '"' << value << '"';
  }
  variable.unset();
  EXPECT_TRUE(oauth_broker_configured());
}

TEST(BrokerBaseAddress, OnlyHttpsOn443OrPlainHttpOnLoopbackNamesPass) {
  struct Case {
    const char* candidate;
    std::string_view message;  // empty: accepted
  };
  const Case cases[] = {
      {"https://broker.example", ""},
      {"https://broker.example:443/", ""},
      {"https://broker.example/prefix/", ""},
      {"HTTP://LOCALHOST:9000", ""},
      {"http://localhost:9000", ""},
      {"http://127.0.0.1:1/", ""},
      {"http://127.0.0.1", ""},
      {"https://broker.example:8443", kInsecure},
      {"https://user@broker.example", kInsecure},
      {"https://user:pw@broker.example", kInsecure},
      {"https://broker.example/?x=1", kInsecure},
      {"https://broker.example/?", kInsecure},
      {"https://broker.example/#top", kInsecure},
      {"http://broker.example", kInsecure},
      {"http://[::1]:9000", kInsecure},
      {"http://127.0.0.2:9000", kInsecure},
      {"http://localhost.example:9000", kInsecure},
      {"http://127.0.0.1:1@other.host", kInsecure},
      {"http://localhost:80@other.host/", kInsecure},
      {"http://localhost.:9000", kInsecure},
      {"ftp://localhost", kInsecure},
      {"broker.example", kInvalid},
      {"/v1/oauth", kInvalid},
      {"https://", kInvalid},
      {"https://bro ker.example", kInvalid},
  };
  for (const Case& c : cases) {
    auto base = check_broker_base(c.candidate);
    if (c.message.empty()) {
      EXPECT_TRUE(base) << c.candidate << ": " << (base ? "" : base.error());
    } else {
      ASSERT_FALSE(base) << c.candidate;
      EXPECT_EQ(base.error(), c.message) << c.candidate;
    }
  }
}

TEST(BrokerBaseAddress, ConfiguredCommandAnswersFalseForARefusedAddress) {
  brokertest::BrokerUrlVariable variable;
  variable.set("http://[::1]:9000");
  EXPECT_FALSE(oauth_broker_configured());
  variable.set("not a url");
  EXPECT_FALSE(oauth_broker_configured());
  variable.set("  http://localhost:9000  ");
  EXPECT_TRUE(oauth_broker_configured());
}

TEST(BrokerBaseAddress, ConfiguredCommandAnswersThroughTheDispatcherWithoutFailing) {
  brokertest::BrokerUrlVariable variable;
  HeadlessApp app;
  struct Case {
    const char* value;
    bool configured;
  };
  for (const Case& c : {Case{"http://127.0.0.1:9", true}, Case{"https://broker.example:444", false},
                        Case{"::::", false}, Case{"", true}}) {
    variable.set(c.value);
    auto answer = app.call("oauth_broker_configured", Json::object());
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(answer.value(), Json(c.configured)) << c.value;
  }
}

TEST(BrokerEndpoint, SegmentsFollowTheBasePathWithoutDoubledSlashes) {
  struct Case {
    const char* base;
    OAuthProvider provider;
    const char* action;
    const char* expected;
  };
  const Case cases[] = {
      {"  http://localhost:8080  ", OAuthProvider::GitHub, "start", "http://localhost:8080/v1/oauth/github/start"},
      {"https://broker.example", OAuthProvider::GitLab, "poll", "https://broker.example/v1/oauth/gitlab/poll"},
      {"https://broker.example:443/", OAuthProvider::Bitbucket, "refresh",
       "https://broker.example/v1/oauth/bitbucket/refresh"},
      {"https://broker.example/broker/", OAuthProvider::GitLab, "poll",
       "https://broker.example/broker/v1/oauth/gitlab/poll"},
      {"https://broker.example/broker", OAuthProvider::GitLab, "poll",
       "https://broker.example/broker/v1/oauth/gitlab/poll"},
  };
  brokertest::BrokerUrlVariable variable;
  for (const Case& c : cases) {
    variable.set(c.base);
    auto endpoint = oauth_broker_endpoint(c.provider, c.action);
    ASSERT_TRUE(endpoint) << c.base << ": " << endpoint.error();
    EXPECT_EQ(endpoint.value(), c.expected) << c.base;
  }
  variable.set("http://example.com");
  auto refused = oauth_broker_endpoint(OAuthProvider::GitHub, "start");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kInsecure);
}

TEST(AuthorizationAddress, MustBeTheProvidersOwnHttpsPage) {
  struct Case {
    OAuthProvider provider;
    const char* address;
    bool accepted;
  };
  const Case cases[] = {
      {OAuthProvider::GitHub, "https://github.com/login/oauth/authorize?client_id=a&state=b", true},
      {OAuthProvider::GitHub, "https://GITHUB.COM/login/oauth/authorize", true},
      {OAuthProvider::GitHub, "https://github.com:8443/login/oauth/authorize?x=1", true},
      {OAuthProvider::GitHub, "https://github.com/login/oauth/authorize/", false},
      {OAuthProvider::GitHub, "https://github.com/login/oauth/authorize#frag", false},
      {OAuthProvider::GitHub, "http://github.com/login/oauth/authorize", false},
      {OAuthProvider::GitHub, "https://user@github.com/login/oauth/authorize", false},
      {OAuthProvider::GitHub, "https://github.com.evil.example/login/oauth/authorize", false},
      {OAuthProvider::GitHub, "https://gitlab.com/oauth/authorize", false},
      {OAuthProvider::GitLab, "https://gitlab.com/oauth/authorize?scope=api", true},
      {OAuthProvider::GitLab, "https://gitlab.com/OAUTH/authorize", false},
      {OAuthProvider::Bitbucket, "https://bitbucket.org/site/oauth2/authorize?client_id=x", true},
      {OAuthProvider::Bitbucket, "https://bitbucket.org/site/oauth2/authorize2", false},
  };
  for (const Case& c : cases) {
    auto parsed = parse_absolute_url(c.address);
    ASSERT_TRUE(parsed) << c.address;
    EXPECT_EQ(is_provider_authorization_url(c.provider, *parsed), c.accepted) << c.address;
  }
  auto upper = parse_absolute_url("https://GitHub.COM:443/login/oauth/authorize?a=1");
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper->normalized, "https://github.com/login/oauth/authorize?a=1");
}

}  // namespace
}  // namespace tw::oauth_broker
