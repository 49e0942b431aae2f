#include "oauth_broker/broker_http.h"

#include <curl/curl.h>

#include <memory>

#include "platform/curl_handle.h"

namespace tw::oauth_broker {
namespace {

struct Sink {
  std::string body;
  bool overflow = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t bytes = size * count;
  if (sink->body.size() + bytes > kMaxAnswerBytes) {
    sink->overflow = true;
    return 0;  // stops the transfer
  }
  sink->body.append(data, bytes);
  return bytes;
}

struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

curl_slist* append(curl_slist* list, const char* header) {
  curl_slist* next = curl_slist_append(list, header);
  return next != nullptr ? next : list;
}

}  // namespace

bool http_client_available() { return platform::open_curl_handle() != nullptr; }

std::optional<HttpAnswer> post_to_broker(const BrokerRequest& request, std::chrono::milliseconds time_limit) {
  platform::CurlHandle handle = platform::open_curl_handle();
  if (!handle) return std::nullopt;
  CURL* curl = handle.get();

  // Only the headers the broker expects: libcurl's own Accept and form content type go.
  curl_slist* raw = nullptr;
  raw = append(raw, "Accept:");
  raw = append(raw, "Expect:");
  raw = append(raw, request.json_body ? "Content-Type: application/json" : "Content-Type:");
  std::unique_ptr<curl_slist, ListDeleter> headers(raw);

  const std::string empty;
  const std::string& body = request.json_body ? *request.json_body : empty;
  const std::string agent(kUserAgent);
  Sink sink;

  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(time_limit.count()));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1");  // a local broker never via a proxy
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (code != CURLE_OK) {
    // An answer whose status arrived but whose body was refused or broken off still counts
    // as an answer; anything before a status is a transport failure.
    if (status == 0 || (code != CURLE_WRITE_ERROR && code != CURLE_PARTIAL_FILE && code != CURLE_RECV_ERROR))
      return std::nullopt;
    return HttpAnswer{status, std::string(), false};
  }
  return HttpAnswer{status, std::move(sink.body), !sink.overflow};
}

}  // namespace tw::oauth_broker
