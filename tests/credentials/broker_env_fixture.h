// Tests of the broker client point TARNWICK_OAUTH_BROKER_URL at a fake broker on 127.0.0.1
// and put the variable back as it was afterwards. refresh_once_broker() renews sessions as
// GitHub and GitLab do: each refresh token is accepted once.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "../support/loopback_http_server.h"
#include "core/json.h"

namespace tw::brokertest {

class BrokerUrlVariable {
 public:
  BrokerUrlVariable() {
    if (const char* value = std::getenv(kName)) saved_ = value;
  }
  ~BrokerUrlVariable() {
    if (saved_) {
      ::setenv(kName, saved_->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
  }
  void set(const std::string& value) const { ::setenv(kName, value.c_str(), 1); }
  void unset() const { ::unsetenv(kName); }

 private:
  static constexpr const char* kName = "TARNWICK_OAUTH_BROKER_URL";
  std::optional<std::string> saved_;
};

// Renewals answered with "renewed-N" and the refresh token "refresh-N" (N counting the
// accepted renewals, 2 hours each); a refresh token seen before is refused with 400.
inline testsupport::LoopbackHttpServer::Handler refresh_once_broker() {
  auto used = std::make_shared<std::set<std::string>>();
  return [used](const testsupport::HttpRequest& request) {
    const Json body = Json::parse(request.body, nullptr, false);
    const std::string token = body.is_object() ? body.value("refreshToken", "") : "";
    if (!request.target.ends_with("/refresh") || !used->insert(token).second)
      return testsupport::HttpReply{400, R"({"error":"El token de renovación ya se usó."})", {}};
    const std::string n = std::to_string(used->size());
    return testsupport::HttpReply{200,
                                  R"({"status":"complete","tokens":{"accessToken":"renewed-)" + n +
                                      R"(","refreshToken":"refresh-)" + n + R"(","expiresIn":7200}})",
                                  {}};
  };
}

// How many renewals a broker was asked for.
inline std::size_t refresh_requests(const testsupport::LoopbackHttpServer& broker) {
  std::size_t count = 0;
  for (const testsupport::HttpRequest& request : broker.requests()) count += request.target.ends_with("/refresh");
  return count;
}

class FakeBrokerTest : public ::testing::Test {
 protected:
  void SetUp() override { variable_.set(server_.origin()); }
  testsupport::LoopbackHttpServer server_;
  BrokerUrlVariable variable_;
};

}  // namespace tw::brokertest
