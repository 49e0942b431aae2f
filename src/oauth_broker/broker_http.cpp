#include "oauth_broker/broker_http.h"

#include "core/version.h"
#include "net/http_exchange.h"
#include "platform/curl_handle.h"

namespace tw::oauth_broker {

bool http_client_available() { return platform::open_curl_handle() != nullptr; }

std::optional<HttpAnswer> post_to_broker(const BrokerRequest& request, std::chrono::milliseconds time_limit) {
  net::ClientRules rules;
  rules.user_agent = std::string(kUserAgent);
  rules.time_limit = time_limit;
  rules.max_redirects = 0;  // a 3xx answer is handed back
  rules.max_body_bytes = kMaxAnswerBytes;

  // Only the headers the broker expects: an empty value drops libcurl's own Accept and its
  // form content type. A call without a body is still a POST, of length zero.
  net::Request post;
  post.method = "POST";
  post.url = request.url;
  post.headers = {{"Accept", ""}, {"Content-Type", request.json_body ? "application/json" : ""}};
  post.body = request.json_body.value_or(std::string());

  net::Exchange exchange = net::send_request(rules, std::move(post));
  if (!exchange.response) return std::nullopt;
  net::Response& response = *exchange.response;
  return HttpAnswer{response.status, std::move(response.body), response.body_complete};
}

}  // namespace tw::oauth_broker
