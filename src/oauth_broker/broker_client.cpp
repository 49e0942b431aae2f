#include "oauth_broker/broker_client.h"

#include "core/text.h"
#include "credentials/validators.h"
#include "oauth_broker/broker_http.h"

namespace tw::oauth_broker {
namespace {

constexpr std::string_view kClientFailed = "No se pudo preparar la conexión segura con Tarnwick.";
constexpr std::string_view kUnreadable = "El servicio OAuth devolvió una respuesta que Tarnwick no pudo leer.";

constexpr std::string_view kStartTransport = "No se pudo iniciar la conexión segura. Comprueba tu conexión a internet.";
constexpr std::string_view kStartRefused = "El servicio OAuth no pudo iniciar la conexión.";
constexpr std::string_view kStartInvalid = "El servicio OAuth devolvió una conexión no válida.";
constexpr std::string_view kAuthorizationUnparsable = "El proveedor devolvió una dirección de autorización no válida.";
constexpr std::string_view kAuthorizationUnexpected =
    "El servicio OAuth devolvió una dirección de autorización inesperada.";

constexpr std::string_view kPollTransport = "No se pudo comprobar la autorización. Inténtalo de nuevo.";
constexpr std::string_view kPollRefused = "El servicio OAuth no pudo comprobar la autorización.";
constexpr std::string_view kPollNoSession = "El proveedor no devolvió una sesión válida.";
constexpr std::string_view kPollFailed = "La autorización no se completó.";
constexpr std::string_view kPollUnknown = "El servicio OAuth devolvió un estado desconocido.";

constexpr std::string_view kRefreshTokenInvalid = "El token de renovación no es válido.";
constexpr std::string_view kRefreshTransport = "No se pudo renovar la sesión. Inténtalo de nuevo.";
constexpr std::string_view kRefreshRefused = "No se pudo renovar la sesión. Conecta la cuenta de nuevo.";
constexpr std::string_view kRefreshUnreadable = "El servicio OAuth devolvió una renovación que Tarnwick no pudo leer.";
constexpr std::string_view kRefreshNoSession = "El proveedor no devolvió una sesión renovada válida.";

constexpr std::size_t kMaxAuthorizationUrlBytes = 2048;

Err fail(ErrKind kind, std::string_view message) { return Err(kind, std::string(message)); }

// A refusal of the broker in its own words: a refused renewal (4xx) is the provider refusing
// the stored session; any other refusal is the service's own failure.
Err refused(const HttpAnswer& http, std::string_view fallback, ErrKind client_refusal = ErrKind::Other) {
  const ErrKind kind = http.status >= 400 && http.status <= 499 ? client_refusal : ErrKind::Other;
  return Err(kind, read_broker_error_message(http.body, http.body_complete, fallback));
}

bool is_success(long status) { return status >= 200 && status <= 299; }

bool valid_flow_id(std::string_view id) {
  if (id.size() < 20 || id.size() > 64) return false;
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool within_limits(const StartResponse& start) {
  return valid_flow_id(start.flow_id) && start.poll_secret.size() >= 32 && start.poll_secret.size() <= 128 &&
         !credentials::contains_control_character(start.poll_secret) &&
         start.authorization_url.size() <= kMaxAuthorizationUrlBytes && start.expires_in_seconds >= 1 &&
         start.expires_in_seconds <= 900 && start.interval_seconds >= 1 && start.interval_seconds <= 30;
}

// Builds the address of one call and sends it with one client: the answer, or the message of
// whichever step failed. Only a failed exchange asks whether the client could be set up at
// all, so a call opens one libcurl handle, not two.
Result<HttpAnswer> send(OAuthProvider provider, std::string_view action, std::optional<std::string> body,
                        std::string_view transport_message) {
  auto endpoint = oauth_broker_endpoint(provider, action);
  if (!endpoint) return endpoint.err();
  auto answer = post_to_broker(BrokerRequest{std::move(endpoint.value()), std::move(body)});
  if (!answer) {
    if (!http_client_available()) return fail(ErrKind::Other, kClientFailed);
    return fail(ErrKind::Offline, transport_message);
  }
  return std::move(*answer);
}

}  // namespace

Result<OAuthFlowStart> start_oauth_flow(OAuthProvider provider) {
  auto answer = send(provider, "start", std::nullopt, kStartTransport);
  if (!answer) return answer.err();
  const HttpAnswer& http = answer.value();
  if (!is_success(http.status)) return refused(http, kStartRefused);
  auto start = http.body_complete ? read_start_response(http.body) : std::nullopt;
  if (!start) return fail(ErrKind::Other, kUnreadable);
  if (!within_limits(*start)) return fail(ErrKind::Other, kStartInvalid);
  auto address = parse_absolute_url(start->authorization_url);
  if (!address) return fail(ErrKind::Other, kAuthorizationUnparsable);
  if (!is_provider_authorization_url(provider, *address)) return fail(ErrKind::Other, kAuthorizationUnexpected);
  return OAuthFlowStart{std::move(start->flow_id), std::move(start->poll_secret), std::move(address->normalized),
                        start->expires_in_seconds, start->interval_seconds};
}

Result<OAuthPollOutcome> poll_oauth_flow(OAuthProvider provider, std::string_view flow_id,
                                         std::string_view poll_secret) {
  auto answer = send(provider, "poll", poll_request_body(flow_id, poll_secret), kPollTransport);
  if (!answer) return answer.err();
  const HttpAnswer& http = answer.value();
  if (!is_success(http.status)) return refused(http, kPollRefused);
  auto poll = http.body_complete ? read_poll_response(http.body) : std::nullopt;
  if (!poll) return fail(ErrKind::Other, kUnreadable);
  if (poll->status == "pending") return OAuthPollOutcome{};
  if (poll->status == "complete") {
    if (!poll->tokens || !is_valid_token_pair(*poll->tokens)) return fail(ErrKind::Other, kPollNoSession);
    return OAuthPollOutcome{std::move(poll->tokens)};
  }
  if (poll->status == "failed") {
    const std::optional<std::string>& error = poll->error;
    if (error && !trim_view(*error).empty() && error->size() <= kMaxBrokerErrorBytes &&
        !credentials::contains_control_character(*error))
      return Err(ErrKind::Authentication, *error);
    return fail(ErrKind::Authentication, kPollFailed);
  }
  return fail(ErrKind::Other, kPollUnknown);
}

Result<OAuthTokens> refresh_oauth_tokens(OAuthProvider provider, std::string_view refresh_token) {
  if (!credentials::is_valid_session_token(refresh_token)) return fail(ErrKind::Authentication, kRefreshTokenInvalid);
  auto answer = send(provider, "refresh", refresh_request_body(refresh_token), kRefreshTransport);
  if (!answer) return answer.err();
  const HttpAnswer& http = answer.value();
  if (!is_success(http.status)) return refused(http, kRefreshRefused, ErrKind::Authentication);
  auto renewal = http.body_complete ? read_poll_response(http.body) : std::nullopt;
  if (!renewal) return fail(ErrKind::Other, kRefreshUnreadable);
  if (!renewal->tokens || !is_valid_token_pair(*renewal->tokens)) return fail(ErrKind::Other, kRefreshNoSession);
  OAuthTokens tokens = std::move(*renewal->tokens);
  if (!tokens.refresh_token) tokens.refresh_token = std::string(refresh_token);
  return tokens;
}

bool oauth_broker_configured() { return oauth_broker_base_url().ok(); }

}  // namespace tw::oauth_broker
