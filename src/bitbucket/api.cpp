#include "bitbucket/api.h"

#include <variant>

#include "core/base64.h"
#include "core/strict_json.h"
#include "core/version.h"
#include "credentials/validators.h"

namespace tw::bitbucket {
namespace {

Err message(ErrKind kind, std::string_view text) { return Err(kind, std::string(text)); }

std::string_view status_sentence(long status) {
  switch (status) {
    case 401:
      return "La sesión de Bitbucket no es válida o expiró. Conecta tu cuenta de nuevo.";
    case 403:
      return "Bitbucket denegó la operación. Revisa que la cuenta tenga los permisos requeridos.";
    case 404:
      return "Bitbucket no encontró el recurso o tu cuenta no tiene acceso.";
    case 429:
      return "Bitbucket limitó temporalmente las solicitudes. Inténtalo de nuevo más tarde.";
    default:
      return "Bitbucket no pudo completar la solicitud.";
  }
}

// The detail of an error body: /error/message, then a top-level message, then
// /error/detail, each only when it holds a text.
std::string error_detail(std::string_view body) {
  auto parsed = parse_strict_json(body);
  if (!parsed || !parsed->is_object()) return std::string(kNoDetail);
  const Json& root = *parsed;
  const Json* error = root.contains("error") && root["error"].is_object() ? &root["error"] : nullptr;
  if (error != nullptr && error->contains("message") && (*error)["message"].is_string())
    return (*error)["message"].get<std::string>();
  if (root.contains("message") && root["message"].is_string()) return root["message"].get<std::string>();
  if (error != nullptr && error->contains("detail") && (*error)["detail"].is_string())
    return (*error)["detail"].get<std::string>();
  return std::string(kNoDetail);
}

}  // namespace

Result<std::string> bitbucket_api_url(const Service& service, const std::vector<std::string>& segments,
                                      const net::QueryPairs& query) {
  auto built = net::api_url(service.api_root, segments, query);
  if (auto* url = std::get_if<std::string>(&built)) return std::move(*url);
  return message(ErrKind::Validation, kAddressFailed);
}

bool is_bitbucket_api_url(const Service& service, const net::ParsedUrl& url) {
  auto root = net::parse_absolute_url(service.api_root);
  if (!root) return false;
  return url.scheme == root->scheme && url.host == root->host && url.effective_port == root->effective_port &&
         url.effective_port != 0 && !url.has_user_info && !url.has_fragment && url.path.starts_with(root->path);
}

Result<net::Header> bitbucket_auth_header(const StoredBitbucketCredential& session) {
  if (session.auth_type == "oauth") return net::Header{"Authorization", "Bearer " + session.token, true};
  if (!session.email || !credentials::is_valid_account_email(*session.email))
    return message(ErrKind::Authentication, kBadSession);
  return net::Header{"Authorization", "Basic " + base64_encode(*session.email + ":" + session.token), true};
}

std::string bitbucket_status_error(long status, std::string_view body) {
  return net::provider_error_text(status_sentence(status), status, error_detail(body));
}

Result<Json> send_bitbucket_request(const Service& service, const StoredBitbucketCredential& session,
                                    const ApiRequest& request) {
  auto parsed = net::parse_absolute_url(request.url);
  if (!parsed || !is_bitbucket_api_url(service, *parsed)) return message(ErrKind::Validation, kNotTheApi);
  auto authorization = bitbucket_auth_header(session);
  if (!authorization) return authorization.err();

  net::ClientRules rules;
  rules.user_agent = std::string(kUserAgent);
  rules.time_limit = std::chrono::seconds(25);
  rules.max_redirects = 0;  // a 3xx answer is an answer like any other
  net::Request outgoing;
  outgoing.method = request.method;
  outgoing.url = request.url;
  outgoing.headers.push_back(std::move(authorization).value());
  outgoing.headers.push_back({"Accept", "application/json", false});
  if (request.body) {
    outgoing.headers.push_back({"Content-Type", "application/json", false});
    outgoing.body = request.body->dump();
  }

  net::Exchange exchange = net::send_request(rules, std::move(outgoing));
  if (!exchange.response)
    return message(net::exchange_failure_kind(exchange.failure),
                   exchange.failure == net::ExchangeFailure::NoClient ? kNoClient : kNoConnection);
  const net::Response& response = *exchange.response;
  if (response.status < 200 || response.status > 299)
    return Err::http(net::provider_status_kind(response.status), response.status,
                     bitbucket_status_error(response.status, response.body_complete ? response.body : std::string()));
  if (!response.body_complete) return message(ErrKind::Other, kUnreadable);
  auto value = parse_strict_json(response.body);
  if (!value) return message(ErrKind::Other, kUnreadable);
  return std::move(*value);
}

}  // namespace tw::bitbucket
