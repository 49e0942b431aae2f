// One POST to the sign-in broker over libcurl: a fresh connection per call, a time limit for
// the whole exchange, no redirects (a 3xx answer is handed back like any other status), no
// cookies and no credentials of any kind.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tw::oauth_broker {

inline constexpr std::chrono::seconds kRequestTimeLimit{20};
// Answers larger than this are not read (no broker message comes near it).
inline constexpr std::size_t kMaxAnswerBytes = 1 << 20;

struct HttpAnswer {
  long status = 0;
  std::string body;
  bool body_complete = true;  // false when the body was cut off or could not be read whole
};

struct BrokerRequest {
  std::string url;
  std::optional<std::string> json_body;  // none: an empty POST without a content type
};

// The answer, or none on a transport failure (no connection, TLS, time limit, ...). The
// cause is dropped on purpose: the callers report one fixed sentence.
std::optional<HttpAnswer> post_to_broker(const BrokerRequest& request,
                                         std::chrono::milliseconds time_limit = kRequestTimeLimit);

// Whether libcurl can be set up at all (the client of every call is built from it).
bool http_client_available();

}  // namespace tw::oauth_broker
