// The GitLab REST client: every request of the GitLab commands goes through
// send_gitlab_request, which builds a fresh client, forms the API address, sends the access
// token and turns every failure into one Spanish sentence. Nothing is kept between calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "credentials/store.h"
#include "net/api_url.h"
#include "net/http_exchange.h"

namespace tw::gitlab {

// The public GitLab service: its web host (API, clone addresses, profiles) and the host of
// the avatars it hands out besides its own.
inline constexpr std::string_view kGitLabHost = credentials::kGitLabWebHost;
inline constexpr std::string_view kGitLabAvatarHost = "secure.gravatar.com";
inline constexpr std::string_view kGitLabApiRoot = "https://gitlab.com/api/v4/";

inline constexpr std::string_view kGitLabNoConnection = "No se pudo conectar de forma segura con GitLab.";
inline constexpr std::string_view kGitLabUnreadable = "GitLab devolvió una respuesta que Tarnwick no pudo leer.";

// Where requests go: the product uses the public API root; tests point it at a loopback server.
struct GitLabApi {
  std::string root = std::string(kGitLabApiRoot);
};

struct GitLabRequest {
  std::string method = "GET";
  std::vector<std::string> segments;  // each one path segment
  net::QueryPairs query;
  std::optional<Json> body;  // sent as JSON (keys in the order the caller built them)
};

// The failure record GitLab answers with; `message` keeps whatever JSON GitLab sent.
struct GitLabApiError {
  std::optional<Json> message;
  std::optional<std::string> error;
  std::optional<std::string> error_description;
};

// The request address, or a sentence when the root is unusable.
Result<std::string> gitlab_api_url(const GitLabApi& api, const std::vector<std::string>& segments,
                                   const net::QueryPairs& query);

// The decoded JSON of a 2xx answer (exactly one value), or one sentence.
Result<Json> send_gitlab_request(const GitLabApi& api, std::string_view token, const GitLabRequest& request);

// The error record of a failed answer's body, or none when it does not read as one.
std::optional<GitLabApiError> parse_gitlab_error(const net::Response& response);

// The sentence for a status other than 2xx with this body.
std::string gitlab_status_error(long status, const std::optional<GitLabApiError>& error);

// The sentence for a 2xx answer that does not decode as the expected record.
inline Err gitlab_unreadable() { return Err(ErrKind::Other, std::string(kGitLabUnreadable)); }

// Every element of a JSON array decoded, or none when the value is no array or one element
// does not decode.
template <class Decode>
auto decode_json_array(const Json& value, Decode decode)
    -> std::optional<std::vector<typename decltype(decode(value))::value_type>> {
  if (!value.is_array()) return std::nullopt;
  std::vector<typename decltype(decode(value))::value_type> items;
  items.reserve(value.size());
  for (const Json& element : value) {
    auto item = decode(element);
    if (!item) return std::nullopt;
    items.push_back(std::move(*item));
  }
  return items;
}

// The decoded record of a successful request, or the request's sentence, or the unreadable
// sentence when `decode` gives none.
template <class Decode>
auto request_gitlab_record(const GitLabApi& api, std::string_view token, const GitLabRequest& request, Decode decode)
    -> Result<typename decltype(decode(std::declval<const Json&>()))::value_type> {
  auto answer = send_gitlab_request(api, token, request);
  if (!answer) return answer.err();
  auto record = decode(answer.value());
  if (!record) return gitlab_unreadable();
  return std::move(*record);
}

}  // namespace tw::gitlab
