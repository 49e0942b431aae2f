/*
 * Converts the sign-in records to JSON text and back, and moves that text through the store
 * helpers. A load reads, trims, parses and then checks the tokens, so a caller never receives a
 * record whose tokens fail the check. A save serializes first and writes only if that worked.
 * Deletes run under the provider's epoch lock, but the saves take no lock themselves: a renewal
 * that must not undo a disconnect has to wrap its save in save_if_current.
 */
#include "credentials/stored_sign_ins.h"

#include "core/json.h"
#include "core/strict_json.h"
#include "core/text.h"
#include "credentials/store.h"
#include "credentials/store_epoch.h"
#include "credentials/validators.h"

namespace tw::credentials {
namespace {

// The messages separate the stages of a load: Read means the store failed, Unreadable that the
// record could not be parsed, Invalid that its content was refused. On a save, Prepare means the
// JSON text could not be built and Write that the store did not take it.
constexpr std::string_view kGitHubRead = "No se pudo leer la credencial de GitHub del almacén seguro.";
constexpr std::string_view kGitHubUnreadable =
    "La sesión de GitHub guardada no se pudo leer; vuelve a conectar la cuenta.";
constexpr std::string_view kGitHubInvalid = "La sesión de GitHub guardada no es válida; vuelve a conectar la cuenta.";
constexpr std::string_view kGitHubPrepare = "No se pudo preparar la sesión de GitHub para guardarla.";
constexpr std::string_view kGitHubWrite =
    "GitHub autorizó la cuenta, pero el sistema no pudo guardar la sesión de forma segura.";
constexpr std::string_view kGitHubDelete = "No se pudo quitar la sesión de GitHub del almacén seguro del sistema.";

constexpr std::string_view kGitLabRead = "No se pudo leer la credencial de GitLab del almacén seguro.";
constexpr std::string_view kGitLabUnreadable =
    "La sesión de GitLab guardada no se pudo leer; vuelve a conectar la cuenta.";
constexpr std::string_view kGitLabInvalid = "La sesión de GitLab guardada no es válida; vuelve a conectar la cuenta.";
constexpr std::string_view kGitLabPrepare = "No se pudo preparar la sesión de GitLab para guardarla.";
constexpr std::string_view kGitLabWrite =
    "GitLab autorizó la cuenta, pero el sistema no pudo guardar la sesión de forma segura.";
constexpr std::string_view kGitLabDelete = "No se pudo quitar la sesión de GitLab del almacén seguro del sistema.";

Err message(ErrKind kind, std::string_view text) { return Err(kind, std::string(text)); }

bool tokens_valid(const std::string& access, const std::optional<std::string>& refresh) {
  // A missing refresh token is fine, but one that is present must pass the same check, so an empty
  // string there makes the whole record invalid.
  return is_valid_session_token(access) && (!refresh || is_valid_session_token(*refresh));
}

// Compact JSON; none when a text is not valid UTF-8.
std::optional<std::string> compact(const Json& record) {
  try {
    // dump() throws on invalid UTF-8 under its default error handling. Catching it here turns a
    // bad token into a plain none, which save_text reports.
    return record.dump();
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

std::optional<StoredGitHubCredential> read_github_record(std::string_view text) {
  auto object = parse_strict_object(text);
  if (!object) return std::nullopt;
  JsonFields fields(*object);
  StoredGitHubCredential record;
  // Kept in a local because the record's field is a plain string and cannot express "missing"; it
  // is moved in once the checks have passed.
  auto access = fields.text("accessToken", true);
  record.refresh_token = fields.text("refreshToken", false);
  record.access_token_expires_at = fields.u64("accessTokenExpiresAt", false);
  record.refresh_token_expires_at = fields.u64("refreshTokenExpiresAt", false);
  // Tested once, after all the reads, so a wrong type in an optional field refuses the record too.
  // The test of `access` guards the dereference below.
  if (!fields.ok() || !access) return std::nullopt;
  record.access_token = std::move(*access);
  return record;
}

std::optional<StoredGitLabCredential> read_gitlab_record(std::string_view text) {
  auto object = parse_strict_object(text);
  if (!object) return std::nullopt;
  JsonFields fields(*object);
  StoredGitLabCredential record;
  auto access = fields.text("accessToken", true);
  record.refresh_token = fields.text("refreshToken", false);
  record.access_token_expires_at = fields.u64("accessTokenExpiresAt", false);
  // The GitLab record carries scopes where the GitHub one has a refresh expiry; otherwise the two
  // readers follow the same steps.
  record.scopes = fields.texts("scopes");
  if (!fields.ok() || !access) return std::nullopt;
  record.access_token = std::move(*access);
  return record;
}

Status save_text(const SecretStore& store, std::string_view service, std::string_view host,
                 const std::optional<std::string>& text, std::string_view prepare, std::string_view write) {
  // Leaves before the store is touched, so an entry saved earlier stays as it was.
  if (!text) return message(ErrKind::Validation, prepare);
  return write_store_text(store, service, host, *text, write);
}

// The sign-in's entry first (its own message), then any other entry left under the service.
Status delete_all(const SecretStore& store, std::string_view service, std::string_view host, std::string_view failure) {
  Status main = delete_store_text(store, service, host, failure);
  // A failure here ends the delete with the service's other entries untouched. A missing main
  // entry counts as success, so the sweep below still runs then.
  if (!main) return main;
  return delete_service_entries(store, service, failure);
}

}  // namespace

std::optional<std::string> stored_github_text(const StoredGitHubCredential& credential) {
  // These keys must stay the same as the ones read_github_record asks for. If accessToken were
  // renamed on one side only, sign-ins already stored would stop loading.
  Json record = Json::object();
  record["accessToken"] = credential.access_token;
  record["refreshToken"] = optional_json(credential.refresh_token);
  record["accessTokenExpiresAt"] = optional_json(credential.access_token_expires_at);
  record["refreshTokenExpiresAt"] = optional_json(credential.refresh_token_expires_at);
  return compact(record);
}

std::optional<std::string> stored_gitlab_text(const StoredGitLabCredential& credential) {
  Json record = Json::object();
  record["accessToken"] = credential.access_token;
  record["refreshToken"] = optional_json(credential.refresh_token);
  record["accessTokenExpiresAt"] = optional_json(credential.access_token_expires_at);
  // Set before the loop so that a record without scopes is stored with an empty list instead of
  // lacking the key.
  record["scopes"] = Json::array();
  for (const std::string& scope : credential.scopes) record["scopes"].push_back(scope);
  return compact(record);
}

Result<std::optional<StoredGitHubCredential>> load_stored_github_credential(const SecretStore& store) {
  auto stored = read_store_text(store, kGitHubService, kGitHubWebHost, kGitHubRead);
  if (!stored) return stored.err();
  // Nothing stored means not connected, which is a success with an empty optional and not an
  // error.
  if (!stored.value()) return std::optional<StoredGitHubCredential>();
  // Trimmed first because the first character decides the format below, and because white space
  // around a bare token must not become part of it.
  const std::string text = trim(*stored.value());
  // Must come before front(), which is undefined on an empty string.
  if (text.empty()) return message(ErrKind::Authentication, kGitHubInvalid);
  StoredGitHubCredential record;
  // An opening brace selects the JSON form. {"accessToken":"abc"} goes through the reader, while a
  // plain abc becomes the access token itself, with no refresh token and no expiry times.
  if (text.front() == '{') {
    auto parsed = read_github_record(text);
    if (!parsed) return message(ErrKind::Authentication, kGitHubUnreadable);
    record = std::move(*parsed);
  } else {
    record.access_token = text;  // an older bare-token entry
  }
  // Covers both forms, so a bare token with a tab inside or longer than the limit is refused just
  // like one from a JSON record.
  if (!tokens_valid(record.access_token, record.refresh_token)) return message(ErrKind::Authentication, kGitHubInvalid);
  return std::optional<StoredGitHubCredential>(std::move(record));
}

Status save_github_credential(const StoredGitHubCredential& credential, const SecretStore& store) {
  return save_text(store, kGitHubService, kGitHubWebHost, stored_github_text(credential), kGitHubPrepare, kGitHubWrite);
}

Status delete_stored_github_credential(const SecretStore& store) {
  // Both removals run under one hold of the lock, and the epoch goes up even if they fail. If a
  // renewal read epoch 4 and this delete makes it 5, save_if_current with 4 stores nothing. The
  // lock is not recursive, so never call this from inside a save_if_current callback.
  return remove_bumping_epoch(CredentialProvider::GitHub,
                              [&] { return delete_all(store, kGitHubService, kGitHubWebHost, kGitHubDelete); });
}

Result<std::optional<StoredGitLabCredential>> load_stored_gitlab_credential(const SecretStore& store) {
  auto stored = read_store_text(store, kGitLabService, kGitLabWebHost, kGitLabRead);
  if (!stored) return stored.err();
  if (!stored.value()) return std::optional<StoredGitLabCredential>();
  // There is no bare-token form here: whatever is stored must parse as a record.
  auto record = read_gitlab_record(trim(*stored.value()));
  if (!record) return message(ErrKind::Authentication, kGitLabUnreadable);
  if (!tokens_valid(record->access_token, record->refresh_token))
    return message(ErrKind::Authentication, kGitLabInvalid);
  return std::optional<StoredGitLabCredential>(std::move(*record));
}

Status save_gitlab_credential(const StoredGitLabCredential& credential, const SecretStore& store) {
  return save_text(store, kGitLabService, kGitLabWebHost, stored_gitlab_text(credential), kGitLabPrepare, kGitLabWrite);
}

Status delete_stored_gitlab_credential(const SecretStore& store) {
  // GitLab has its own lock and counter, so disconnecting it neither delays nor refuses a GitHub
  // save.
  return remove_bumping_epoch(CredentialProvider::GitLab,
                              [&] { return delete_all(store, kGitLabService, kGitLabWebHost, kGitLabDelete); });
}

}  // namespace tw::credentials
