/*
 * Creates a GitLab project from the form's input and, when files were chosen, adds them with one
 * commit in a second request. The fields are checked first, then the session and its "api" scope,
 * the namespace and the templates, so these refusals come before the POST that creates the
 * project. The chosen files gather in one JSON array of commit actions, which also decides whether
 * GitLab is asked for a README. After the project exists, a failed commit no longer fails the call
 * and is reported beside the project instead.
 */
#include "gitlab/project_creation.h"

#include <algorithm>

#include "core/text.h"
#include "gitlab/creation_checks.h"
#include "gitlab/creation_options.h"
#include "gitlab/projects.h"
#include "gitlab/remote_check.h"
#include "gitlab/user.h"

namespace tw::gitlab {
namespace {

constexpr std::string_view kCommitMessage = "chore: add initial project files";

// The text fields after trimming. The checks and the request bodies both read these copies, so the
// value that was checked is the value that is sent. Visibility is not among them: it is compared
// exactly as it came, and " public" is refused.
struct Trimmed {
  std::string name;
  std::string path;
  std::string description;
  std::string branch;
};

// The first refusal of the fields, before any session is read.
Status check_fields(const Trimmed& fields, const GitLabProjectInput& input) {
  if (!is_valid_project_name(fields.name))
    return Err(ErrKind::Validation, "El nombre debe tener entre 1 y 255 caracteres y no incluir controles.");
  if (!is_valid_project_path(fields.path))
    return Err(ErrKind::Validation,
               "La ruta debe comenzar y terminar con letras o números y usar solo letras, números, puntos, guiones o "
               "guiones bajos.");
  if (!is_valid_project_description(fields.description))
    return Err(ErrKind::Validation, "La descripción debe tener como máximo 500 caracteres y no incluir controles.");
  if (input.visibility != "public" && input.visibility != "private")
    return Err(ErrKind::Validation, "La visibilidad del proyecto no es válida.");
  if (!is_valid_git_ref_name(fields.branch))
    return Err(ErrKind::Validation, "El nombre de la rama inicial no es válido.");
  return ok_status();
}

// One file to add, as an entry of the commit's actions array. The path is relative to the
// repository root.
Json create_action(std::string_view file_path, const std::string& content) {
  Json action = Json::object();
  action["action"] = "create";
  action["content"] = content;
  action["file_path"] = file_path;
  return action;
}

// The key must match exactly, including case. Checking against a freshly fetched list lets a
// withdrawn template get its own message instead of the failure of the text request.
bool offers(const std::vector<GitLabTemplateOption>& options, const std::string& key) {
  return std::any_of(options.begin(), options.end(), [&](const GitLabTemplateOption& o) { return o.key == key; });
}

// Row 1: the chosen .gitignore template's text.
Status add_gitignore(const GitLabApi& api, const std::string& token, const std::string& key, Json& actions) {
  auto options = list_gitlab_templates(api, token, "gitignores");
  if (!options) return options.err();
  if (!offers(options.value(), key))
    return Err(ErrKind::NotFound, "La plantilla .gitignore seleccionada ya no está disponible.");
  auto content = fetch_gitlab_template(api, token, "gitignores", key, {});
  if (!content) return content.err();
  actions.push_back(create_action(".gitignore", content.value()));
  return ok_status();
}

// Row 2: the chosen licence, filled in with the account's name and the project's.
Status add_license(const GitLabApi& api, const std::string& token, const std::string& key,
                   const std::string& project_name, Json& actions) {
  auto options = list_gitlab_templates(api, token, "licenses");
  if (!options) return options.err();
  if (!offers(options.value(), key)) return Err(ErrKind::NotFound, "La licencia seleccionada ya no está disponible.");
  auto user = fetch_gitlab_user(api, token);
  if (!user) return user.err();
  // The licence text needs a holder, and the account's display name is optional in the decoded
  // user, so the username stands in when it is absent.
  const std::string holder = user.value().name ? *user.value().name : user.value().username;
  auto content = fetch_gitlab_template(api, token, "licenses", key, {{"fullname", holder}, {"project", project_name}});
  if (!content) return content.err();
  actions.push_back(create_action("LICENSE", content.value()));
  return ok_status();
}

// The two optional members are left out when they do not apply, not sent as null. Without
// namespace_id the choice of namespace is left to GitLab.
Json project_body(const Trimmed& fields, const GitLabProjectInput& input, bool initialize_with_readme) {
  Json body = Json::object();  // members in ascending byte order of their keys
  // The branch name is sent only together with a README, because only then does the new repository
  // start with a commit that the branch can point to.
  if (initialize_with_readme) body["default_branch"] = fields.branch;
  body["description"] = fields.description;
  body["initialize_with_readme"] = initialize_with_readme;
  body["name"] = fields.name;
  if (input.namespace_id) body["namespace_id"] = *input.namespace_id;
  body["path"] = fields.path;
  body["visibility"] = input.visibility;
  return body;
}

// Puts all the file actions in one commit, so the seeded files arrive together or not at all.
Json commit_body(const std::string& branch, const Json& actions) {
  Json body = Json::object();
  body["actions"] = actions;
  body["branch"] = branch;
  body["commit_message"] = kCommitMessage;
  return body;
}

// Adds advice to the statuses a user can act on and keeps GitLab's own message at the end as the
// detail. For example, a path that is already taken and answered with 400 gets the hint about
// availability. Other failures, such as a network error, pass through unchanged.
Err creation_error(const Err& failure) {
  const std::string& error = failure.message;
  const long status = failure.http_status;
  if (status == 403)
    return failure.with_message(
        "GitLab no autorizó la creación. Comprueba que la aplicación tenga habilitado el alcance `api` y que tu "
        "cuenta pueda crear proyectos en el espacio elegido. Detalle: " +
        error);
  if (status == 400 || status == 422)
    return failure.with_message(
        "GitLab rechazó los datos. Comprueba que la ruta esté disponible y que tengas permiso en el espacio "
        "seleccionado. Detalle: " +
        error);
  return failure;
}

Json creation_result(const GitLabProject& project, const std::optional<std::string>& warning) {
  Json out = Json::object();
  out["project"] = gitlab_project_json(project);
  out["initializationWarning"] = optional_json(warning);
  return out;
}

}  // namespace

// With both flags set the text has three lines: "include:" and two indented template entries. With
// neither set it would be a bare "include:" with no entries, so the caller builds the file only
// when at least one flag is true.
std::string gitlab_ci_text(bool sast, bool secret_detection) {
  std::string text = "include:\n";
  if (sast) text += "  - template: Jobs/SAST.gitlab-ci.yml\n";
  if (secret_detection) text += "  - template: Security/Secret-Detection.gitlab-ci.yml\n";
  return text;
}

Result<Json> create_gitlab_project(const GitLabServices& services, const GitLabProjectInput& input) {
  const Trimmed fields{trim(input.name), trim(input.path), trim(input.description), trim(input.default_branch)};
  if (Status checked = check_fields(fields, input); !checked) return checked.err();

  auto session = gitlab_session(services);
  if (!session) return session.err();
  if (!session.value()) return Err(ErrKind::Authentication, "Conecta tu cuenta de GitLab antes de crear un proyecto.");
  if (!has_scope(*session.value(), "api"))
    return Err(ErrKind::Authentication,
               "La sesión de GitLab todavía tiene permisos de solo lectura. Ve a Ajustes → Integraciones y elige "
               "«Actualizar permisos» para autorizar la creación de proyectos.");
  const std::string& token = session.value()->access_token;
  const GitLabApi& api = services.api;

  // The namespace must be among those just listed, so an id outside that listing is refused here
  // as no longer available, before anything is created.
  if (input.namespace_id) {
    auto namespaces = list_gitlab_namespaces(api, token);
    if (!namespaces) return namespaces.err();
    const bool listed = std::any_of(namespaces.value().begin(), namespaces.value().end(),
                                    [&](const GitLabNamespaceOption& o) { return o.id == *input.namespace_id; });
    if (!listed)
      return Err(
          ErrKind::NotFound,
          "El espacio seleccionado ya no está disponible en GitLab. Actualiza las opciones e inténtalo de nuevo.");
  }
  // The order of the pushes is the order of the actions in the commit: .gitignore, LICENSE,
  // .gitlab-ci.yml and last the README removal. An empty array later means there is nothing to
  // commit.
  Json actions = Json::array();
  if (input.gitignore_template) {
    if (Status added = add_gitignore(api, token, *input.gitignore_template, actions); !added) return added.err();
  }
  if (input.license_template) {
    if (Status added = add_license(api, token, *input.license_template, fields.name, actions); !added)
      return added.err();
  }
  if (input.enable_sast || input.enable_secret_detection)
    actions.push_back(
        create_action(".gitlab-ci.yml", gitlab_ci_text(input.enable_sast, input.enable_secret_detection)));
  // The seeding commit needs an existing branch, so a README is requested whenever there are files
  // to add, even if the user did not want one. Say only a licence is chosen: the project starts
  // with README.md on the chosen branch, and the commit then creates LICENSE and deletes
  // README.md, leaving just the licence.
  const bool initialize_with_readme = input.initialize_readme || !actions.empty();
  if (!input.initialize_readme && !actions.empty()) {
    Json remove = Json::object();
    remove["action"] = "delete";
    remove["file_path"] = "README.md";
    actions.push_back(std::move(remove));
  }

  GitLabRequest create;
  create.method = "POST";
  create.segments = {"projects"};
  create.body = project_body(fields, input, initialize_with_readme);
  auto project = request_gitlab_record(api, token, create, decode_gitlab_project);
  if (!project) return creation_error(project.err());
  if (!is_gitlab_remote(project.value().http_url_to_repo) || !is_gitlab_web_url(project.value().web_url))
    return Err(ErrKind::Other, "GitLab devolvió direcciones inesperadas para el proyecto; no se abrirán ni clonarán.");
  // With no files to add, the creation request has done all the work, with or without a README,
  // and no commit is sent.
  if (actions.empty()) return creation_result(project.value(), std::nullopt);

  GitLabRequest commit;
  commit.method = "POST";
  commit.segments = {"projects", std::to_string(project.value().id), "repository", "commits"};
  commit.body = commit_body(fields.branch, actions);
  auto committed = send_gitlab_request(api, token, commit);
  // The project exists by now, so returning an error would hide it from the user. The result still
  // carries the project, and the warning holds the reason the files are missing.
  std::optional<std::string> warning;
  if (!committed)
    warning =
        "El proyecto se creó, pero GitLab no pudo agregar todos los archivos iniciales. Puedes agregarlos luego desde "
        "el repositorio. Detalle: " +
        committed.error();
  return creation_result(project.value(), warning);
}

}  // namespace tw::gitlab
