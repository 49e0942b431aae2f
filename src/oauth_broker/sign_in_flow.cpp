#include "oauth_broker/sign_in_flow.h"

#include <limits>

namespace tw::oauth_broker {
namespace {

// The sentences that differ between the providers.
struct FlowTexts {
  std::string_view begin_lock_before;
  std::string_view begin_lock_after;
  std::string_view cancelled;
  std::string_view poll_lock;
  std::string_view nothing_pending;
  std::string_view expired;
  std::string_view finish_lock;
  std::string_view clear_lock;
};

constexpr FlowTexts kGitHubTexts{
    "No se pudo preparar el estado de conexión con GitHub.",
    "No se pudo preparar el estado de conexión con GitHub.",
    "Se canceló la autorización de GitHub.",
    "No se pudo leer el estado de conexión con GitHub.",
    "No hay una autorización de GitHub pendiente.",
    "El código de GitHub expiró. Inicia la conexión de nuevo.",
    "No se pudo finalizar la conexión con GitHub.",
    "No se pudo actualizar el estado de conexión con GitHub.",
};

constexpr FlowTexts kGitLabTexts{
    "No se pudo preparar el estado de conexión con GitLab.",
    "No se pudo guardar el estado de conexión con GitLab.",
    "Se canceló la autorización de GitLab.",
    "No se pudo leer el estado de conexión con GitLab.",
    "No hay una autorización de GitLab pendiente.",
    "La autorización de GitLab expiró. Inicia la conexión de nuevo.",
    "No se pudo finalizar la conexión con GitLab.",
    "No se pudo actualizar el estado de conexión con GitLab.",
};

constexpr FlowTexts kBitbucketTexts{
    "No se pudo preparar el estado de conexión con Bitbucket.",
    "No se pudo guardar el estado de conexión con Bitbucket.",
    "Se canceló la autorización de Bitbucket.",
    "No se pudo leer el estado de conexión con Bitbucket.",
    "No hay una autorización de Bitbucket pendiente.",
    "La autorización de Bitbucket expiró. Inicia la conexión de nuevo.",
    "No se pudo finalizar la conexión con Bitbucket.",
    "No se pudo actualizar el estado de conexión con Bitbucket.",
};

const FlowTexts& texts(OAuthProvider provider) {
  switch (provider) {
    case OAuthProvider::GitHub:
      return kGitHubTexts;
    case OAuthProvider::GitLab:
      return kGitLabTexts;
    case OAuthProvider::Bitbucket:
      return kBitbucketTexts;
  }
  return kGitHubTexts;
}

Err message(ErrKind kind, std::string_view text) { return Err(kind, std::string(text)); }

// 1 to 128 bytes of UTF-8 without C0 or C1 control characters (nor DEL).
bool valid_flow_id(std::string_view id) {
  if (id.empty() || id.size() > 128) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const auto byte = static_cast<unsigned char>(id[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
    // U+0080 to U+009F are written C2 80 to C2 9F.
    if (byte == 0xC2 && i + 1 < id.size()) {
      const auto next = static_cast<unsigned char>(id[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
  }
  return true;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

}  // namespace

Status clear_sign_in_flow(Guarded<OAuthFlowState>& state, OAuthProvider provider,
                          const std::optional<std::string>& flow_id) {
  auto lock = state.lock();
  if (!lock) return message(ErrKind::Other, texts(provider).clear_lock);
  OAuthFlowState& flow = **lock;
  if (!flow_id || (flow.flow_id && *flow.flow_id == *flow_id)) {
    flow.flow_id.reset();
    flow.pending.reset();
  }
  return ok_status();
}

Result<Json> begin_sign_in(Guarded<OAuthFlowState>& state, OAuthProvider provider, std::string_view flow_id,
                           const FlowBroker& broker) {
  const FlowTexts& t = texts(provider);
  if (!valid_flow_id(flow_id)) return Err(ErrKind::Validation, "El identificador de inicio de sesión no es válido.");
  const std::string id(flow_id);
  {
    auto lock = state.lock();
    if (!lock) return message(ErrKind::Other, t.begin_lock_before);
    (*lock)->flow_id = id;
    (*lock)->pending.reset();
  }
  auto start = broker.start(provider);
  if (!start) {
    auto cleared = clear_sign_in_flow(state, provider, id);
    if (!cleared) return cleared.err();
    return start.err();
  }
  const OAuthFlowStart& answer = start.value();
  {
    auto lock = state.lock();
    if (!lock) return message(ErrKind::Other, t.begin_lock_after);
    OAuthFlowState& flow = **lock;
    if (!flow.flow_id || *flow.flow_id != id) return message(ErrKind::NotFound, t.cancelled);
    flow.pending = PendingOAuthFlow{answer.flow_id,           answer.poll_secret,
                                    answer.authorization_url, answer.expires_in_seconds,
                                    answer.interval_seconds,  saturating_add(broker.now(), answer.expires_in_seconds)};
  }
  Json result = Json::object();
  result["verificationUri"] = answer.authorization_url;
  result["expiresInSeconds"] = answer.expires_in_seconds;
  result["intervalSeconds"] = answer.interval_seconds;
  return result;
}

Result<Json> poll_sign_in(Guarded<OAuthFlowState>& state, OAuthProvider provider, std::string_view flow_id,
                          const CompleteSignIn& complete, const FlowBroker& broker) {
  const FlowTexts& t = texts(provider);
  const std::string id(flow_id);
  PendingOAuthFlow pending;
  {
    auto lock = state.lock();
    if (!lock) return message(ErrKind::Other, t.poll_lock);
    OAuthFlowState& flow = **lock;
    if (!flow.flow_id || *flow.flow_id != id) return message(ErrKind::NotFound, t.cancelled);
    if (!flow.pending) return message(ErrKind::NotFound, t.nothing_pending);
    pending = *flow.pending;
  }
  if (broker.now() >= pending.expires_at) {
    auto cleared = clear_sign_in_flow(state, provider, id);
    if (!cleared) return cleared.err();
    return message(ErrKind::Timeout, t.expired);
  }
  auto outcome = broker.poll(provider, pending.broker_flow_id, pending.poll_secret);
  if (!outcome) return outcome.err();
  if (outcome.value().pending()) {
    Json answer = Json::object();
    answer["status"] = "pending";
    answer["intervalSeconds"] = outcome.value().interval_seconds;
    return answer;
  }
  auto completed = complete(*outcome.value().tokens);
  if (!completed) return completed.err();
  {
    // The flow is this poll's to finish: taken out of the pending state, so another poll of
    // it finds nothing to finish while this one stores.
    auto lock = state.lock();
    if (!lock) return message(ErrKind::Other, t.finish_lock);
    OAuthFlowState& flow = **lock;
    if (!flow.flow_id || *flow.flow_id != id || !flow.pending || flow.pending->broker_flow_id != pending.broker_flow_id)
      return message(ErrKind::NotFound, t.cancelled);
    flow.pending.reset();
  }
  // Stored without the flow's lock: the store may wait on the keyring's unlock prompt, and a
  // cancel, a disconnect or a new begin must not wait for it (a disconnect from now on is
  // ordered after the store by the provider's epoch).
  auto stored = completed.value().store();
  {
    auto lock = state.lock();
    if (!lock) return message(ErrKind::Other, t.finish_lock);
    OAuthFlowState& flow = **lock;
    // Unless it was cancelled or begun again meanwhile, the flow ends with a stored sign-in,
    // and stays pending after a failed store: the next poll asks the broker again.
    if (flow.flow_id && *flow.flow_id == id && !flow.pending) {
      if (stored) {
        flow.flow_id.reset();
      } else {
        flow.pending = pending;
      }
    }
  }
  if (!stored) return stored.err();
  Json answer = Json::object();
  answer["status"] = "authenticated";
  answer["user"] = std::move(completed.value().user);
  if (completed.value().can_create_projects) answer["canCreateProjects"] = *completed.value().can_create_projects;
  return answer;
}

}  // namespace tw::oauth_broker
