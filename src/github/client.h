// The one road to the GitHub REST API: request addresses, the fixed headers, one exchange per
// request over a fresh connection, refusals turned into the provider error text, and 2xx
// bodies decoded strictly into records.
//
// Usage (every call blocks; run it off the main thread):
//
//   auto token = github_access_token(api);            // access_token.h
//   ...
//   GitHubRequest request{"GET", token, {"repos", owner, name, "pulls"}, {{"state", "open"}}};
//   Result<std::vector<Pull>> pulls = send_github_request(api, request, [](const Json& body) {
//     return decode_array<Pull>(body, read_pull);       // decoding.h
//   });
//
// A decoder receives the body already parsed as exactly one JSON value (white space around it
// at most, no key repeated in any object) and answers the record, or none when the value has
// another shape; none becomes kUnreadableAnswer. A request may name the keys its decoder
// reads (GitHubRequest::keep, a static array) so the rest of a large answer is only checked.
// Refusals (status outside 200-299) answer "{status sentence} ({code}) {detail}", built by
// github_error_text.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "github/api.h"
#include "net/api_url.h"
#include "net/http_exchange.h"

namespace tw::github {

inline constexpr std::string_view kApiVersion = "2026-03-10";
inline constexpr std::string_view kAcceptType = "application/vnd.github+json";

inline constexpr std::string_view kNoClient = "No se pudo preparar la conexión segura con GitHub.";
inline constexpr std::string_view kBadRoot = "No se pudo preparar la dirección de GitHub.";
inline constexpr std::string_view kNoPath = "No se pudo preparar la ruta de GitHub.";
inline constexpr std::string_view kNoConnection = "No se pudo conectar de forma segura con GitHub.";
inline constexpr std::string_view kUnreadableAnswer = "GitHub devolvió una respuesta que Tarnwick no pudo leer.";
inline constexpr std::string_view kNoDetail = "GitHub no devolvió más detalles.";

// One request as a command describes it; the client adds the fixed headers.
struct GitHubRequest {
  std::string method = "GET";
  std::string access_token;
  std::vector<std::string> segments;  // each one path level: "a/b" is sent as "a%2Fb"
  net::QueryPairs query;              // in order, form-encoded
  std::optional<Json> body;           // sent as compact JSON with Content-Type application/json
  // The object keys the decoder reads (at any depth); members under other keys are checked
  // but not built, which makes large answers cheap to decode. Empty: everything is built.
  std::span<const std::string_view> keep;
};

// The exchange rules of every GitHub request: user agent, 25 s for the whole exchange, at
// most 10 redirects (https only, Authorization kept to the first origin).
net::ClientRules github_client();

// The root, then the segments, then "?" and the pairs when there are any.
Result<std::string> github_api_url(const GitHubApi& api, const std::vector<std::string>& segments,
                                   const net::QueryPairs& query = {});

// Adds X-GitHub-Api-Version.
void github_request_headers(net::Request& request);

// The whole HTTP request for a description: method, address and headers (Authorization is
// marked sensitive), and the body when there is one.
Result<net::Request> build_github_request(const GitHubApi& api, const GitHubRequest& request);

// The `message` text of a refused answer's body, exactly as sent; none when the body broke
// off, is not one JSON object, or holds no text under "message".
std::optional<std::string> parse_github_error(const net::Response& response);

// The sentence for a status outside 200-299.
std::string_view github_status_sentence(long status);
// "{sentence} ({status}) {detail}", the detail being kNoDetail when there is none.
std::string github_error_text(long status, const std::optional<std::string>& detail);

// Sends the request and answers the 2xx body parsed strictly, or the Spanish message.
Result<Json> send_github_request_json(const GitHubApi& api, const GitHubRequest& request);

// Sends the request and decodes the 2xx body with `decode` (const Json& -> std::optional<T>).
template <class Decode>
auto send_github_request(const GitHubApi& api, const GitHubRequest& request, Decode&& decode)
    -> Result<typename std::invoke_result_t<Decode&, const Json&>::value_type> {
  auto body = send_github_request_json(api, request);
  if (!body) return body.err();
  auto record = decode(body.value());
  if (!record) return Err(ErrKind::Other, std::string(kUnreadableAnswer));
  return std::move(*record);
}

}  // namespace tw::github
