/*
 * Turns the arguments for a new repository into one POST and answers the record decoded from
 * GitHub's reply. Input is trimmed and checked step by step, and the first failure returns at
 * once, so a rejected name, description or template means that no creation request is sent. The
 * token is fetched between the two groups of checks, which decides the error a caller sees when
 * both the sign-in and a template are bad. Replies with status 403 or 422 get a Spanish
 * explanation in front of their message.
 */
#include "github/create_repository.h"

#include <fmt/format.h>

#include "core/text.h"
#include "credentials/validators.h"
#include "github/client.h"
#include "github/repository_path.h"
#include "github/repository_record.h"
#include "github/session_token.h"

namespace tw::github {
namespace {

constexpr std::string_view kBadName =
    "El nombre debe tener de 1 a 100 caracteres y usar solo letras, números, puntos, guiones o guiones bajos; no "
    "puede empezar con punto o guion.";
constexpr std::string_view kBadDescription =
    "La descripción debe tener como máximo 350 caracteres y no incluir controles.";
constexpr std::string_view kConnectToCreate = "Conecta tu cuenta de GitHub antes de crear un repositorio.";
constexpr std::string_view kCreationForbidden =
    "GitHub no autorizó la creación. La GitHub App de Tarnwick necesita el permiso «Repository creation: write»; "
    "después de actualizarlo, vuelve a autorizar la app. Detalle: ";
constexpr std::string_view kCreationRejected =
    "GitHub rechazó los datos. Puede que ya exista un repositorio con ese nombre o que la solicitud no sea válida. "
    "Detalle: ";
constexpr std::size_t kMaxDescriptionChars = 350;

// The empty test must stay first, because front() and back() are undefined on an empty view. The
// dot is refused at both ends: ".notes" and "notes." fail, while "notes.v2" passes the end checks.
bool valid_name(std::string_view name) {
  return !name.empty() && name.size() <= 100 && has_only_repository_name_chars(name) && name.front() != '-' &&
         name.front() != '.' && name.back() != '.';
}

// Unicode scalar values of valid UTF-8 (the arguments arrive as valid UTF-8 from JSON).
std::size_t scalar_count(std::string_view text) {
  std::size_t count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 and they are
  // skipped. "ñ" is 0xC3 0xB1: the first byte counts, the second does not, giving 1.
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

// The original message is kept after "Detalle: ", so the text of the failure itself is not lost.
// Statuses other than these two pass through unchanged.
Err explained(const Err& failure) {
  const std::string& text = failure.message;
  if (failure.http_status == 403) return failure.with_message(std::string(kCreationForbidden) + text);
  if (failure.http_status == 422) return failure.with_message(std::string(kCreationRejected) + text);
  return failure;
}

}  // namespace

// Only the form is checked, not whether such a template exists; an unknown name still travels in
// the request.
Result<std::string> validate_template_name(std::string_view value, std::string_view label) {
  std::string trimmed = trim(value);
  if (trimmed.empty() || trimmed.size() > 100 || credentials::contains_control_character(trimmed))
    return Err(ErrKind::Validation, fmt::format("La plantilla de {} no es válida.", label));
  return trimmed;
}

Result<Json> create_repository(const GitHubApi& api, const CreateRepositoryArgs& args) {
  const std::string name = trim(args.name);
  if (!valid_name(name)) return Err(ErrKind::Validation, std::string(kBadName));
  const std::string description = trim(args.description);
  // The encoding is tested before counting because scalar_count relies on valid UTF-8. The limit
  // is in characters, not bytes: 350 times "ñ" is 700 bytes and passes. An empty description
  // passes too.
  if (!is_valid_utf8(description) || scalar_count(description) > kMaxDescriptionChars ||
      credentials::contains_control_character(description))
    return Err(ErrKind::Validation, std::string(kBadDescription));
  auto token = require_access_token(api, kConnectToCreate);
  if (!token) return token.err();

  Json body = Json::object();
  body["name"] = name;
  body["description"] = description;
  body["private"] = args.is_private;
  body["auto_init"] = args.initialize_readme;
  // An absent template leaves its key out of the body. One that is present but blank is an error,
  // since it trims to nothing.
  if (args.gitignore_template) {
    auto gitignore = validate_template_name(*args.gitignore_template, ".gitignore");
    if (!gitignore) return gitignore.err();
    body["gitignore_template"] = std::move(gitignore).value();
  }
  if (args.license_template) {
    auto license = validate_template_name(*args.license_template, "licencia");
    if (!license) return license.err();
    body["license_template"] = std::move(license).value();
  }

  GitHubRequest request;
  request.method = "POST";
  request.access_token = token.value();
  request.segments = {"user", "repos"};
  request.body = std::move(body);
  request.keep = kRepositoryKeys;
  auto created = send_github_request(api, request, read_clone_repository);
  if (!created) return explained(created.err());
  return to_json(created.value());
}

}  // namespace tw::github
