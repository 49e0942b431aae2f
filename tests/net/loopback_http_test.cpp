#include "net/loopback_http.h"

#include <gtest/gtest.h>

namespace tw::net {
namespace {

// The host is the one the URL parser reads, compared whole: text that merely starts like a
// loopback address names another host.
TEST(LoopbackHttp, OnlyPlainHttpToTheTwoLoopbackNamesAsParsed) {
  const std::pair<const char*, bool> cases[] = {
      {"http://127.0.0.1", true},
      {"http://127.0.0.1:8080/latest.json", true},
      {"http://localhost:9000/v1", true},
      {"HTTP://LOCALHOST:9000", true},
      {"http://LocalHost/", true},
      {"http://127.0.0.1:1@other.host/latest.json", false},
      {"http://127.0.0.1@other.host/", false},
      {"http://user:pw@127.0.0.1/", false},
      {"http://localhost@other.host/", false},
      {"http://other.host#@127.0.0.1/", false},
      {"http://other.host/?@127.0.0.1", false},
      {"http://localhost.evil.com/", false},
      {"http://127.0.0.1.example.com/", false},
      {"http://localhost./", false},
      {"http://[::1]:9000/", false},
      {"http://[::ffff:127.0.0.1]/", false},
      {"http://127.0.0.2/", false},
      {"https://127.0.0.1/", false},
      {"ftp://127.0.0.1/", false},
      {"ws://localhost/", false},
  };
  for (const auto& [text, loopback] : cases) {
    auto url = parse_absolute_url(text);
    EXPECT_EQ(url && is_loopback_http(*url), loopback) << text;
  }
}

}  // namespace
}  // namespace tw::net
