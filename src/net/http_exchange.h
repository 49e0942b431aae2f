// One HTTP exchange of a provider's REST client over libcurl: a fresh connection per call,
// one time limit for the whole exchange (redirects included), no cookies, no proxy for the
// loopback addresses, and this redirect rule: a redirect is followed only to an https
// address, at most `max_redirects` in a row, and a header marked sensitive (Authorization)
// goes only to the origin it was first sent to. A redirect that may not be followed is
// handed back as the answer, 3xx status and all.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tw::net {

struct Header {
  std::string name;
  std::string value;
  bool sensitive = false;  // dropped when a redirect leaves the first origin
};

struct ClientRules {
  std::string user_agent;
  std::chrono::milliseconds time_limit{25'000};
  int max_redirects = 10;                  // 0: none followed
  std::size_t max_body_bytes = 64u << 20;  // a longer body is cut off (body_complete false)
};

struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<Header> headers;      // sent as given, in order
  std::optional<std::string> body;  // the caller names its Content-Type among the headers
};

struct Response {
  long status = 0;
  std::vector<Header> headers;  // of the final answer, names lower-cased
  std::string body;
  bool body_complete = true;  // false when the body broke off, ran out of time or was too long
  std::string url;            // the address that gave this answer
  // The first header of that name (give it lower-cased), or none.
  std::optional<std::string> header(std::string_view lower_name) const;
};

enum class ExchangeFailure {
  NoClient,    // libcurl could not be set up
  NoResponse,  // no status arrived: name, connection, TLS, time limit, too many redirects, a bad header
};

// The kind of an exchange that brought no answer: the host could not be reached, or (libcurl
// not set up) no more specific kind is known.
constexpr ErrKind exchange_failure_kind(ExchangeFailure failure) {
  return failure == ExchangeFailure::NoResponse ? ErrKind::Offline : ErrKind::Other;
}

struct Exchange {
  std::optional<Response> response;
  ExchangeFailure failure = ExchangeFailure::NoResponse;  // read only without a response
};

Exchange send_request(const ClientRules& rules, Request request);

// The request a redirect leads to, or none when it may not be followed: the target is
// resolved against the address that answered and must be https; 303 (and 301/302 after a
// POST) turn into a GET without a body; sensitive headers stay only on the first origin.
std::optional<Request> follow_redirect(const Request& sent, std::string_view first_url, long status,
                                       std::string_view location);

}  // namespace tw::net
