#include "net/http_exchange.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "net/absolute_url.h"
#include "platform/curl_handle.h"

namespace tw::net {
namespace {

using Clock = std::chrono::steady_clock;

struct Sink {
  std::size_t limit = 0;
  std::string body;
  bool overflow = false;
  std::vector<Header> headers;
};

std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t bytes = size * count;
  if (sink->body.size() + bytes > sink->limit) {
    sink->overflow = true;
    return 0;  // stops the transfer
  }
  sink->body.append(data, bytes);
  return bytes;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// Header lines of every answer pass by; a status line starts a new answer (an interim 100 or
// a redirect), so only the last answer's headers stay.
std::size_t collect_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t bytes = size * count;
  const std::string_view line(data, bytes);
  if (line.rfind("HTTP/", 0) == 0) {
    sink->headers.clear();
    return bytes;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return bytes;
  std::string name(trim(line.substr(0, colon)));
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  sink->headers.push_back(Header{std::move(name), std::string(trim(line.substr(colon + 1))), false});
  return bytes;
}

struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

bool append(HeaderList& list, const std::string& line) {
  curl_slist* next = curl_slist_append(list.get(), line.c_str());
  if (next == nullptr) return false;
  (void)list.release();
  list.reset(next);
  return true;
}

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct Hop {
  std::optional<Response> response;
  bool no_client = false;
};

Hop send_once(const ClientRules& rules, const Request& request, std::chrono::milliseconds time_left) {
  platform::CurlHandle handle = platform::open_curl_handle();
  if (!handle) return Hop{std::nullopt, true};
  CURL* curl = handle.get();

  HeaderList headers;
  for (const Header& header : request.headers) {
    // A line break in a value would add a header of its own: such a request is not sent.
    if (header.value.find_first_of("\r\n") != std::string::npos ||
        header.name.find_first_of("\r\n:") != std::string::npos)
      return Hop{};
    if (!append(headers, header.name + ": " + header.value)) return Hop{std::nullopt, true};
  }
  if (!append(headers, "Expect:")) return Hop{std::nullopt, true};

  Sink sink;
  sink.limit = rules.max_body_bytes;
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(1, time_left.count())));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, rules.user_agent.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1");  // loopback never through a proxy
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &collect_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &sink);
  if (request.body) {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    if (request.method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (request.method == "GET") {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (status == 0) return Hop{};
  Response response;
  response.status = status;
  response.headers = std::move(sink.headers);
  response.url = request.url;
  if (code != CURLE_OK) {
    // A status arrived but the body was refused, broken off or ran out of time.
    response.body_complete = false;
    return Hop{std::move(response), false};
  }
  response.body = std::move(sink.body);
  response.body_complete = !sink.overflow;
  return Hop{std::move(response), false};
}

}  // namespace

std::optional<std::string> Response::header(std::string_view lower_name) const {
  for (const Header& h : headers)
    if (h.name == lower_name) return h.value;
  return std::nullopt;
}

std::optional<Request> follow_redirect(const Request& sent, std::string_view first_url, long status,
                                       std::string_view location) {
  if (!is_redirect(status)) return std::nullopt;
  auto target_text = resolve_reference(sent.url, location);
  if (!target_text) return std::nullopt;
  auto target = parse_absolute_url(*target_text);
  auto first = parse_absolute_url(first_url);
  if (!target || !first || target->scheme != "https" || target->has_user_info) return std::nullopt;
  Request next;
  next.url = target->normalized;
  const bool to_get = status == 303 || ((status == 301 || status == 302) && sent.method == "POST");
  next.method = to_get ? (sent.method == "HEAD" ? "HEAD" : "GET") : sent.method;
  if (!to_get) next.body = sent.body;
  const bool same = same_origin(*first, *target);
  for (const Header& header : sent.headers) {
    if (header.sensitive && !same) continue;
    if (to_get) {
      std::string lower = header.name;
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
      if (lower == "content-type") continue;  // no body goes along any more
    }
    next.headers.push_back(header);
  }
  return next;
}

Exchange send_request(const ClientRules& rules, Request request) {
  const auto deadline = Clock::now() + rules.time_limit;
  const std::string first_url = request.url;
  for (int hops = 0;; ++hops) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return Exchange{std::nullopt, ExchangeFailure::NoResponse};
    Hop hop = send_once(rules, request, left);
    if (hop.no_client) return Exchange{std::nullopt, ExchangeFailure::NoClient};
    if (!hop.response) return Exchange{std::nullopt, ExchangeFailure::NoResponse};
    Response& response = *hop.response;
    auto location = response.header("location");
    std::optional<Request> next;
    if (location) next = follow_redirect(request, first_url, response.status, *location);
    if (!next || rules.max_redirects <= 0) return Exchange{std::move(response), ExchangeFailure::NoResponse};
    if (hops >= rules.max_redirects) return Exchange{std::nullopt, ExchangeFailure::NoResponse};  // too many
    request = std::move(*next);
  }
}

}  // namespace tw::net
