/*
 * Gathers what a project creation form offers: the namespaces, the gitignore templates and the
 * licenses, plus the content of a single template on request. The decode functions turn one JSON
 * value into a record or none, and request_gitlab_record and decode_json_array carry them over
 * whole answers. list_gitlab_project_creation_options checks the session first, then makes its
 * requests one after another, and the first failure ends the call without a partial result.
 */
#include "gitlab/creation_options.h"

#include <algorithm>

#include "core/strict_json.h"
#include "gitlab/projects.h"

namespace tw::gitlab {
namespace {

// One element that fails here makes decode_json_array give up the entire list, so a single
// malformed namespace turns the whole request into the unreadable sentence.
std::optional<GitLabNamespaceOption> decode_namespace(const Json& value) {
  JsonFields fields(value);
  auto id = fields.u64("id", true);
  auto name = fields.text("name", true);
  auto full_path = fields.text("full_path", true);
  auto kind = fields.text("kind", true);
  if (!fields.ok() || !id || !name || !full_path || !kind) return std::nullopt;
  return GitLabNamespaceOption{*id, std::move(*name), std::move(*full_path), std::move(*kind)};
}

std::optional<GitLabTemplateOption> decode_template(const Json& value) {
  JsonFields fields(value);
  auto key = fields.text("key", true);
  auto name = fields.text("name", true);
  if (!fields.ok() || !key || !name) return std::nullopt;
  return GitLabTemplateOption{std::move(*key), std::move(*name)};
}

std::optional<std::string> decode_template_content(const Json& value) {
  JsonFields fields(value);
  auto content = fields.text("content", true);
  if (!fields.ok()) return std::nullopt;
  return content;
}

}  // namespace

// Walks the pages from 1 and joins them. A failure on a later page discards those already
// collected.
Result<std::vector<GitLabNamespaceOption>> list_gitlab_namespaces(const GitLabApi& api, std::string_view token) {
  std::vector<GitLabNamespaceOption> all;
  for (int page = 1; page <= kGitLabMaxPages; ++page) {
    GitLabRequest request;
    request.segments = {"namespaces"};
    request.query = {{"per_page", std::to_string(kGitLabPageSize)}, {"page", std::to_string(page)}};
    auto options = request_gitlab_record(api, token, request,
                                         [](const Json& value) { return decode_json_array(value, decode_namespace); });
    if (!options) return options.err();
    const std::size_t count = options.value().size();
    for (GitLabNamespaceOption& option : options.value()) all.push_back(std::move(option));
    // A page that is not full must be the last. When the total is an exact multiple of the page
    // size, one more request is made and its empty page ends the loop, unless kGitLabMaxPages is
    // reached first.
    if (count < kGitLabPageSize) break;
  }
  // std::string compares as unsigned bytes (char_traits<char>::compare is memcmp-like).
  std::stable_sort(all.begin(), all.end(), [](const GitLabNamespaceOption& a, const GitLabNamespaceOption& b) {
    // Byte order puts capitals before lowercase: "Zeta" (0x5A) comes before "alpha" (0x61). The
    // stable sort keeps GitLab's order for equal paths.
    return a.full_path < b.full_path;
  });
  return all;
}

Result<std::vector<GitLabTemplateOption>> list_gitlab_templates(const GitLabApi& api, std::string_view token,
                                                                std::string_view kind) {
  GitLabRequest request;
  request.segments = {"templates", std::string(kind)};
  return request_gitlab_record(api, token, request,
                               [](const Json& value) { return decode_json_array(value, decode_template); });
}

// `kind` and `key` travel as separate path segments, and `query` is passed on unchanged for the
// caller's own parameters.
Result<std::string> fetch_gitlab_template(const GitLabApi& api, std::string_view token, std::string_view kind,
                                          std::string_view key, const net::QueryPairs& query) {
  GitLabRequest request;
  request.segments = {"templates", std::string(kind), std::string(key)};
  request.query = query;
  return request_gitlab_record(api, token, request, decode_template_content);
}

Result<Json> list_gitlab_project_creation_options(const GitLabServices& services) {
  auto session = gitlab_session(services);
  if (!session) return session.err();
  if (!session.value()) return Err(ErrKind::Authentication, "Conecta tu cuenta de GitLab antes de continuar.");
  // Checked before the first request, so a session without the `api` scope gets a sentence naming
  // the missing scope rather than a status error from GitLab.
  if (!has_scope(*session.value(), "api"))
    return Err(ErrKind::Authentication,
               "La sesión de GitLab necesita el alcance `api` para consultar las opciones de creación.");
  // A reference into the session, not a copy; `session` has to stay alive and unmoved until the
  // last request below.
  const std::string& token = session.value()->access_token;
  auto namespaces = list_gitlab_namespaces(services.api, token);
  if (!namespaces) return namespaces.err();
  auto gitignores = list_gitlab_templates(services.api, token, "gitignores");
  if (!gitignores) return gitignores.err();
  auto licenses = list_gitlab_templates(services.api, token, "licenses");
  if (!licenses) return licenses.err();

  Json out = Json::object();
  // Created before the loop so that an account without namespaces still answers with an empty
  // array instead of a missing key.
  out["namespaces"] = Json::array();
  for (const GitLabNamespaceOption& option : namespaces.value()) {
    Json item = Json::object();
    item["id"] = option.id;
    item["name"] = option.name;
    item["fullPath"] = option.full_path;
    item["kind"] = option.kind;
    out["namespaces"].push_back(std::move(item));
  }
  // Both template lists share the same shape, so one lambda serves them; an empty list likewise
  // becomes an empty array.
  auto templates_json = [](const std::vector<GitLabTemplateOption>& options) {
    Json list = Json::array();
    for (const GitLabTemplateOption& option : options) {
      Json item = Json::object();
      item["key"] = option.key;
      item["name"] = option.name;
      list.push_back(std::move(item));
    }
    return list;
  };
  out["gitignoreTemplates"] = templates_json(gitignores.value());
  out["licenses"] = templates_json(licenses.value());
  return out;
}

}  // namespace tw::gitlab
