// Tests of the broker client point TARNWICK_OAUTH_BROKER_URL at a fake broker on 127.0.0.1
// and put the variable back as it was afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "../support/loopback_http_server.h"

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

class FakeBrokerTest : public ::testing::Test {
 protected:
  void SetUp() override { variable_.set(server_.origin()); }
  testsupport::LoopbackHttpServer server_;
  BrokerUrlVariable variable_;
};

}  // namespace tw::brokertest
