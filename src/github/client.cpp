#include "github/client.h"

#include <chrono>

#include "core/strict_json.h"
#include "core/version.h"
#include "credentials/validators.h"
#include "github/strict_answer.h"

namespace tw::github {
namespace {

Err message(ErrKind kind, std::string_view text) { return Err(kind, std::string(text)); }

// Compact JSON; none when a text in it is not valid UTF-8.
std::optional<std::string> compact(const Json& body) {
  try {
    return body.dump();
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

}  // namespace

net::ClientRules github_client() {
  net::ClientRules rules;
  rules.user_agent = std::string(kUserAgent);
  rules.time_limit = std::chrono::seconds(25);
  rules.max_redirects = 10;
  return rules;
}

Result<std::string> github_api_url(const GitHubApi& api, const std::vector<std::string>& segments,
                                   const net::QueryPairs& query) {
  auto url = net::api_url(api.root, segments, query);
  if (auto* failure = std::get_if<net::ApiUrlFailure>(&url))
    return message(ErrKind::Validation, *failure == net::ApiUrlFailure::BadRoot ? kBadRoot : kNoPath);
  return std::get<std::string>(std::move(url));
}

void github_request_headers(net::Request& request) {
  request.headers.push_back({"X-GitHub-Api-Version", std::string(kApiVersion), false});
}

Result<net::Request> build_github_request(const GitHubApi& api, const GitHubRequest& description) {
  auto url = github_api_url(api, description.segments, description.query);
  if (!url) return url.err();
  net::Request request;
  request.method = description.method;
  request.url = std::move(url).value();
  request.headers.push_back({"Authorization", "Bearer " + description.access_token, true});
  request.headers.push_back({"Accept", std::string(kAcceptType), false});
  github_request_headers(request);
  if (description.body) {
    auto text = compact(*description.body);
    // A body that cannot be written is a request the client cannot send.
    if (!text) return message(ErrKind::Validation, kNoConnection);
    request.headers.push_back({"Content-Type", "application/json", false});
    request.body = std::move(*text);
  }
  return request;
}

std::optional<std::string> parse_github_error(const net::Response& response) {
  if (!response.body_complete) return std::nullopt;
  auto object = parse_strict_object(response.body);
  if (!object) return std::nullopt;
  JsonFields fields(*object);
  auto text = fields.text("message", false);
  if (!fields.ok()) return std::nullopt;
  return text;
}

std::string_view github_status_sentence(long status) {
  switch (status) {
    case 401:
      return "La autorización de GitHub no es válida o expiró. Conecta tu cuenta de nuevo.";
    case 403:
      return "GitHub rechazó la acción. Revisa los permisos del token y el acceso al repositorio.";
    case 404:
      return "GitHub no encontró el recurso o el token no tiene acceso a él.";
    case 422:
      return "GitHub no pudo completar la solicitud. Revisa las ramas y los datos del Pull Request.";
    case 429:
      return "GitHub limitó temporalmente las solicitudes. Inténtalo de nuevo más tarde.";
    default:
      return "GitHub no pudo completar la solicitud.";
  }
}

std::string github_error_text(long status, const std::optional<std::string>& detail) {
  return net::provider_error_text(github_status_sentence(status), status, detail ? *detail : kNoDetail);
}

Result<Json> send_github_request_json(const GitHubApi& api, const GitHubRequest& description) {
  auto request = build_github_request(api, description);
  if (!request) return request.err();
  // The token travels in a header; one with a control character is never sent.
  if (credentials::contains_control_character(description.access_token))
    return message(ErrKind::Authentication, kNoConnection);
  net::Exchange exchange = net::send_request(github_client(), std::move(request).value());
  if (!exchange.response)
    return message(net::exchange_failure_kind(exchange.failure),
                   exchange.failure == net::ExchangeFailure::NoClient ? kNoClient : kNoConnection);
  const net::Response& response = *exchange.response;
  if (response.status < 200 || response.status > 299)
    return Err::http(net::provider_status_kind(response.status), response.status,
                     github_error_text(response.status, parse_github_error(response)));
  if (!response.body_complete) return message(ErrKind::Other, kUnreadableAnswer);
  auto body = parse_strict_answer(response.body, description.keep);
  if (!body) return message(ErrKind::Other, kUnreadableAnswer);
  return std::move(*body);
}

}  // namespace tw::github
