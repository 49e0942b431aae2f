/*
 * Creates a Bitbucket repository and, when asked, publishes its first files. Input checks, file
 * texts and the sign-in come before the creating request, so a failure in them leaves nothing
 * behind on Bitbucket. Whatever might prevent the first commit is noted beforehand as a pending
 * warning rather than an error. Once the repository exists, seeding problems only fill the warning
 * in the answer.
 */
#include "bitbucket/creation.h"

#include "background/runtime.h"
#include "bitbucket/identity.h"
#include "bitbucket/remote_checks.h"
#include "bitbucket/repository_record.h"
#include "bitbucket/transfer_credentials.h"
#include "core/text.h"
#include "credentials/git_credential_env.h"
#include "credentials/session_refresh.h"
#include "credentials/validators.h"
#include "workspace/file_templates.h"

namespace tw::bitbucket {
namespace {

// Opens each seeding warning, so the user learns that the repository exists despite the problem.
constexpr std::string_view kCreatedBut = "El repositorio se creó, pero ";

Err message(std::string_view text) { return Err(ErrKind::Validation, std::string(text)); }

// Blank text counts as not given: "  " yields none and " PROJ " yields "PROJ". An empty choice
// from the caller therefore means no project or no template.
std::optional<std::string> given(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string trimmed = trim(*text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

// Unicode scalar values of valid UTF-8 (the argument arrived as JSON text).
std::size_t characters(std::string_view text) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). "España" has 7 bytes but
  // counts as 6, because the second byte of "ñ" is skipped.
  std::size_t count = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

bool valid_repository_name(std::string_view name) {
  return is_valid_bitbucket_repository_slug(name) && name.size() <= 62;
}

// Tells the user what a refused creation means, keeping Bitbucket's whole text.
Err creation_error(const Err& failure) {
  const std::string& error = failure.message;
  const long status = failure.http_status;
  std::string lowered = error;
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Tested before the status codes, since this wording identifies the cause more precisely than a
  // general 403 or 400 would. Only A to Z were lowered, so the text searched for must itself be in
  // lower case.
  if (lowered.find("can't create repositories under this project") != std::string::npos)
    return failure.with_message(
        "Bitbucket no permite crear repositorios dentro del proyecto seleccionado. Elige otro proyecto o revisa tus "
        "permisos. Detalle: " +
        error);
  if (status == 403)
    return failure.with_message(
        "Bitbucket no autorizó la creación. La aplicación OAuth necesita el permiso `repository:admin` y tu cuenta "
        "permiso para crear repositorios en ese workspace. Detalle: " +
        error);
  if (status == 400 || status == 409)
    return failure.with_message(
        "Bitbucket rechazó los datos del repositorio. Comprueba el slug, el workspace y el proyecto seleccionado. "
        "Detalle: " +
        error);
  return failure;
}

}  // namespace

std::string creation_body(const std::string& description, bool is_private, const std::optional<std::string>& project) {
  Json body = Json::object();
  body["description"] = description;
  body["is_private"] = is_private;
  // Without a project the key is left out altogether rather than sent as null.
  if (project) body["project"] = Json{{"key", *project}};
  body["scm"] = "git";
  return body.dump();
}

Result<Json> create_bitbucket_repository(const Service& service, const CreationRequest& request,
                                         const SeedPublisher& publish) {
  const std::string workspace = trim(request.workspace);
  const std::string name = trim(request.name);
  const std::string description = trim(request.description);
  if (!is_valid_bitbucket_workspace_slug(workspace)) return message("Selecciona un workspace válido de Bitbucket.");
  if (!valid_repository_name(name))
    return message("El nombre debe ser un slug de hasta 62 letras, números, puntos, guiones o guiones bajos.");
  // The limit counts characters, not bytes, so accented letters do not shorten what the user may
  // write.
  if (characters(description) > 350 || credentials::contains_control_character(description))
    return message("La descripción debe tener como máximo 350 caracteres y no incluir controles.");
  const auto project = given(request.project_key);
  if (project && !is_valid_project_key(*project)) return message("El proyecto de Bitbucket seleccionado no es válido.");

  // The texts are prepared before any request, so an unknown template ends the call while nothing
  // has been created. For the name "demo" and the description "Hola", the README is the heading "#
  // demo", a blank line and "Hola".
  std::vector<InitialFile> files;
  if (request.initialize_readme)
    files.push_back(
        {"README.md", description.empty() ? "# " + name + "\n" : "# " + name + "\n\n" + description + "\n"});
  if (const auto key = given(request.gitignore_template)) {
    auto text = workspace::gitignore_template(*key);
    if (!text) return text.err();
    files.push_back({".gitignore", std::string(text.value())});
  }
  if (const auto key = given(request.license_template)) {
    auto text = workspace::license_template(*key, request.license_year, request.copyright_holder);
    if (!text) return text.err();
    files.push_back({"LICENSE", std::move(text).value()});
  }

  auto loaded = credentials::get_bitbucket_session(*service.store);
  if (!loaded) return loaded.err();
  if (!loaded.value()) return Err(ErrKind::Authentication, "Conecta Bitbucket antes de crear un repositorio.");
  const StoredBitbucketCredential& session = *loaded.value();

  // When there are files, this block sets exactly one of the two: the identity for the commit or
  // the reason there can be none. The publishing step below relies on that when it dereferences
  // `identity`.
  std::optional<std::string> pending_warning;
  std::optional<CommitIdentity> identity;
  if (!files.empty()) {
    // Only an OAuth sign-in is tested for the scope; other kinds go straight to the email lookup.
    if (session.auth_type == "oauth" && !has_repository_write_scope(session)) {
      pending_warning =
          "La aplicación OAuth necesita el permiso `repository:write` para publicar los archivos iniciales. Vuelve a "
          "conectar Bitbucket para concederlo.";
    } else if (auto found = fetch_bitbucket_primary_email(service, session); found) {
      identity = std::move(found).value();
    } else {
      pending_warning = found.error();
    }
  }

  auto url = bitbucket_api_url(service, {"repositories", workspace, name});
  if (!url) return creation_error(url.err());
  ApiRequest post{"POST", std::move(url).value(), Json::parse(creation_body(description, request.is_private, project))};
  auto created = send_and_decode(service, session, post, decode_repository);
  // An answer that cannot be decoded also ends here, so an error at this point does not prove that
  // no repository was created.
  if (!created) return creation_error(created.err());
  auto summary = summarize_bitbucket_repository(created.value(), workspace);
  if (!summary) return summary.err();

  Json warning = nullptr;
  // The order of the branches matters: the last one is reached only with files, an identity and a
  // prepared environment.
  if (files.empty()) {
    // nothing to publish
  } else if (pending_warning) {
    warning = std::string(kCreatedBut) + "no se pudo preparar el commit inicial: " + *pending_warning;
  } else if (auto env = credentials::bitbucket_askpass_env(session.auth_type); !env) {
    warning = std::string(kCreatedBut) + "no se pudo preparar la autenticación del commit inicial: " + env.error();
  } else {
    SeedJob job{summary.value().clone_url, std::move(files), identity->name, identity->email, std::move(env).value()};
    // The blocking helper is given a function that returns Result<Json>, so a successful
    // publication, which has no value, is passed back as JSON null. Only its failure is used.
    auto published = run_blocking_part([&]() -> Result<Json> {
      auto status = publish(job);
      if (!status) return status.err();
      return Json(nullptr);
    });
    if (!published) warning = std::string(kCreatedBut) + "no se pudo publicar el commit inicial: " + published.error();
  }

  Json out = Json::object();
  out["repository"] = to_json(summary.value());
  // Null when the seeding succeeded or none was requested, otherwise the full sentence; the
  // repository is returned in either case.
  out["initializationWarning"] = std::move(warning);
  return out;
}

}  // namespace tw::bitbucket
