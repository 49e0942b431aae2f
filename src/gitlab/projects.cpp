/*
 * Converts GitLab project records between the API's JSON, a C++ struct and the JSON the interface
 * reads, and lists the account's projects page by page. The listing decodes one page at a time,
 * checks every clone address on it and only then appends the page. Decoding is all or nothing: a
 * record with a missing required field gives no project, and one bad record fails its page and
 * with it the listing.
 */
#include "gitlab/projects.h"

#include "core/strict_json.h"
#include "gitlab/remote_check.h"

namespace tw::gitlab {
namespace {

constexpr std::string_view kUnexpectedCloneUrl = "GitLab devolvió una URL de clonación inesperada; no se utilizará.";

}  // namespace

// The flag on each read says whether the field is required. The fields are read first and judged
// together afterwards, and the required values are moved into the project only once all the checks
// have passed, so a partly filled project is never returned.
std::optional<GitLabProject> decode_gitlab_project(const Json& value) {
  JsonFields fields(value);
  GitLabProject project;
  auto id = fields.u64("id", true);
  auto name = fields.text("name", true);
  auto path = fields.text("path_with_namespace", true);
  project.description = fields.text("description", false);
  auto visibility = fields.text("visibility", true);
  auto web = fields.text("web_url", true);
  auto http = fields.text("http_url_to_repo", true);
  auto ssh = fields.text("ssh_url_to_repo", true);
  project.last_activity_at = fields.text("last_activity_at", false);
  const Json* parent = fields.object("forked_from_project", false);
  const Json* space = fields.object("namespace", true);
  if (!fields.ok() || !id || !name || !path || !visibility || !web || !http || !ssh || space == nullptr)
    return std::nullopt;
  // An absent or null parent means the project is not a fork, and forked_from_path stays empty. A
  // parent that is present must carry its path, or the whole record is refused.
  if (parent != nullptr && !parent->is_null()) {
    JsonFields parent_fields(*parent);
    project.forked_from_path = parent_fields.text("path_with_namespace", true);
    if (!parent_fields.ok() || !project.forked_from_path) return std::nullopt;
  }
  JsonFields space_fields(*space);
  auto space_name = space_fields.text("name", true);
  auto full_path = space_fields.text("full_path", true);
  if (!space_fields.ok() || !space_name || !full_path) return std::nullopt;
  project.id = *id;
  project.name = std::move(*name);
  project.path_with_namespace = std::move(*path);
  project.visibility = std::move(*visibility);
  project.web_url = std::move(*web);
  project.http_url_to_repo = std::move(*http);
  project.ssh_url_to_repo = std::move(*ssh);
  project.namespace_name = std::move(*space_name);
  project.namespace_full_path = std::move(*full_path);
  return project;
}

std::optional<std::vector<GitLabProject>> decode_gitlab_projects(const Json& value) {
  return decode_json_array(value, decode_gitlab_project);
}

// Values that GitLab did not send become null instead of being dropped, so a reader can rely on
// the keys being there.
Json gitlab_project_json(const GitLabProject& project) {
  Json out = Json::object();
  out["id"] = project.id;
  out["name"] = project.name;
  out["pathWithNamespace"] = project.path_with_namespace;
  out["description"] = optional_json(project.description);
  out["visibility"] = project.visibility;
  out["webUrl"] = project.web_url;
  out["httpUrlToRepo"] = project.http_url_to_repo;
  out["sshUrlToRepo"] = project.ssh_url_to_repo;
  out["lastActivityAt"] = optional_json(project.last_activity_at);
  if (project.forked_from_path) {
    Json parent = Json::object();
    parent["pathWithNamespace"] = *project.forked_from_path;
    out["forkedFromProject"] = std::move(parent);
  } else {
    out["forkedFromProject"] = nullptr;
  }
  Json space = Json::object();
  space["name"] = project.namespace_name;
  space["fullPath"] = project.namespace_full_path;
  out["namespace"] = std::move(space);
  return out;
}

Result<std::vector<GitLabProject>> list_gitlab_projects(const GitLabApi& api, std::string_view token) {
  std::vector<GitLabProject> all;
  // A page shorter than 100 ends the loop. With 250 projects the pages hold 100, 100 and 50, and
  // the third is the last; with exactly 200 a third, empty page is requested to find the end.
  // After ten full pages the listing stops at 1,000 projects without an error.
  for (int page = 1; page <= kGitLabMaxPages; ++page) {
    GitLabRequest request;
    request.segments = {"projects"};
    request.query = {{"membership", "true"},
                     {"order_by", "last_activity_at"},
                     {"sort", "desc"},
                     {"per_page", std::to_string(kGitLabPageSize)},
                     {"page", std::to_string(page)}};
    auto projects = request_gitlab_record(api, token, request, decode_gitlab_projects);
    if (!projects) return projects.err();
    // The whole page is checked before any of it is kept. A failure on a later page also discards
    // the pages already gathered.
    for (const GitLabProject& project : projects.value())
      if (!is_gitlab_remote(project.http_url_to_repo)) return Err(ErrKind::Other, std::string(kUnexpectedCloneUrl));
    const std::size_t count = projects.value().size();
    for (GitLabProject& project : projects.value()) all.push_back(std::move(project));
    if (count < kGitLabPageSize) break;
  }
  return all;
}

// No stored session is an error here, because the user asked for a list that cannot be made
// without one.
Result<Json> list_signed_in_gitlab_projects(const GitLabServices& services) {
  auto session = gitlab_session(services);
  if (!session) return session.err();
  if (!session.value()) return Err(ErrKind::Authentication, "Conecta tu cuenta de GitLab antes de buscar proyectos.");
  auto projects = list_gitlab_projects(services.api, session.value()->access_token);
  if (!projects) return projects.err();
  Json out = Json::array();
  for (const GitLabProject& project : projects.value()) out.push_back(gitlab_project_json(project));
  return out;
}

}  // namespace tw::gitlab
