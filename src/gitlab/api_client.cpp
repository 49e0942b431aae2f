/*
 * Turns a GitLabRequest into one HTTPS exchange and its outcome into either decoded JSON or an Err
 * carrying a Spanish sentence. send_gitlab_request drives the rest: it forms the address, attaches
 * the token and optional body, sends, then judges the answer by status first and body second. A
 * status outside 2xx goes through parse_gitlab_error and gitlab_status_error, which pair a fixed
 * sentence for the status with whatever detail GitLab supplied. No state outlives a call.
 */
#include "gitlab/api_client.h"

#include <variant>

#include "core/strict_json.h"
#include "core/version.h"

namespace tw::gitlab {
namespace {

constexpr std::string_view kNoClient = "No se pudo preparar la conexión segura con GitLab.";
constexpr std::string_view kBadRoot = "No se pudo preparar la dirección de GitLab.";
constexpr std::string_view kNoPath = "No se pudo preparar la ruta de GitLab.";
constexpr std::string_view kNoDetail = "GitLab no devolvió más detalles.";

net::ClientRules gitlab_client() {
  net::ClientRules rules;
  rules.user_agent = std::string(kUserAgent);
  rules.time_limit = std::chrono::seconds(25);
  rules.max_redirects = 10;
  return rules;
}

std::string_view status_sentence(long status) {
  switch (status) {
    case 401:
      return "La sesión de GitLab expiró o ya no es válida. Conecta tu cuenta de nuevo.";
    case 403:
      return "GitLab no autorizó la consulta. Revisa el acceso de la aplicación y del proyecto.";
    case 404:
      return "GitLab no encontró el recurso o la cuenta no tiene acceso.";
    case 429:
      return "GitLab limitó temporalmente las solicitudes. Inténtalo de nuevo más tarde.";
    default:
      return "GitLab no pudo completar la solicitud.";
  }
}

// Picks the first usable text in the order message, error_description, error. GitLab may send
// `message` as an object or array, for example per-field errors; that is not a string, so the
// search moves on to the other two.
std::string error_detail(const std::optional<GitLabApiError>& error) {
  if (!error) return std::string(kNoDetail);
  if (error->message && error->message->is_string()) return error->message->get<std::string>();
  if (error->error_description) return *error->error_description;
  if (error->error) return *error->error;
  return std::string(kNoDetail);
}

}  // namespace

Result<std::string> gitlab_api_url(const GitLabApi& api, const std::vector<std::string>& segments,
                                   const net::QueryPairs& query) {
  auto url = net::api_url(api.root, segments, query);
  if (const auto* failure = std::get_if<net::ApiUrlFailure>(&url))
    return Err(ErrKind::Validation, std::string(*failure == net::ApiUrlFailure::BadRoot ? kBadRoot : kNoPath));
  return std::get<std::string>(std::move(url));
}

std::optional<GitLabApiError> parse_gitlab_error(const net::Response& response) {
  // A body that was cut short could misreport the failure, so it yields no record and the caller
  // falls back to the generic detail.
  if (!response.body_complete) return std::nullopt;
  auto object = parse_strict_object(response.body);
  if (!object) return std::nullopt;
  GitLabApiError error;
  // An explicit null counts as absent, which leaves `message` empty. Any other JSON type is kept
  // as it came, and error_detail decides whether it can be shown.
  if (auto it = object->find("message"); it != object->end() && !it->is_null()) error.message = *it;
  JsonFields fields(*object);
  error.error = fields.text("error", false);
  error.error_description = fields.text("error_description", false);
  if (!fields.ok()) return std::nullopt;
  return error;
}

std::string gitlab_status_error(long status, const std::optional<GitLabApiError>& error) {
  return net::provider_error_text(status_sentence(status), status, error_detail(error));
}

Result<Json> send_gitlab_request(const GitLabApi& api, std::string_view token, const GitLabRequest& request) {
  const net::ClientRules rules = gitlab_client();
  auto url = gitlab_api_url(api, request.segments, request.query);
  if (!url) return url.err();
  net::Request sent;
  sent.method = request.method;
  sent.url = std::move(url).value();
  sent.headers.push_back({"Authorization", "Bearer " + std::string(token), true});
  sent.headers.push_back({"Accept", "application/json", false});
  if (request.body) {
    sent.headers.push_back({"Content-Type", "application/json", false});
    // dump() throws when a string is not valid UTF-8. Catching it here ends the call as an Err
    // before anything has been sent.
    try {
      sent.body = request.body->dump();
    } catch (const Json::exception&) {
      return Err(ErrKind::Validation, std::string(kBadRoot));
    }
  }
  const net::Exchange exchange = net::send_request(rules, std::move(sent));
  if (!exchange.response) {
    return Err(net::exchange_failure_kind(exchange.failure),
               std::string(exchange.failure == net::ExchangeFailure::NoClient ? kNoClient : kGitLabNoConnection));
  }
  const net::Response& response = *exchange.response;
  // The status is judged before body completeness, so a 401 with a truncated body still reports
  // the expired session instead of an unreadable answer.
  if (response.status < 200 || response.status > 299)
    return Err::http(net::provider_status_kind(response.status), response.status,
                     gitlab_status_error(response.status, parse_gitlab_error(response)));
  if (!response.body_complete) return gitlab_unreadable();
  // Exactly one JSON value is required, so a 2xx answer with an empty body, such as a 204, ends as
  // unreadable.
  auto value = parse_strict_json(response.body);
  if (!value) return gitlab_unreadable();
  return std::move(*value);
}

}  // namespace tw::gitlab
