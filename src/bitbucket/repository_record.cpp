/*
 * Turns a repository's JSON into a record, and that record into the flat summary for the
 * interface. Decoding checks that fields are present and readable; summarizing judges their
 * content, refusing the repository over its clone or web address but leaving out optional details
 * that do not qualify. The clone address loses its user name before the remote check, because that
 * check refuses most user names.
 */
#include "bitbucket/repository_record.h"

#include "bitbucket/remote_checks.h"
#include "core/text.h"

namespace tw::bitbucket {
namespace {

// Folds ASCII letters and compares other bytes exactly, so the result does not depend on the
// locale.
bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::optional<std::string> not_blank(const std::optional<std::string>& text) {
  // Blank text counts as absent; other text is returned untrimmed.
  if (!text || trim_view(*text).empty()) return std::nullopt;
  return text;
}

// Bitbucket's clone links carry the signed-in account's user name ("https://ana@bitbucket.org/
// team/app.git"); Git is given the address without it and asks the askpass for the rest. A
// user name with a password stays, so the remote check refuses it.
std::string without_user_name(const std::string& href) {
  constexpr std::string_view kScheme = "https://";
  if (href.rfind(kScheme, 0) != 0) return href;
  const std::size_t authority_end = href.find_first_of("/?#", kScheme.size());
  const std::size_t at = href.find('@', kScheme.size());
  // An "@" after the first "/", "?" or "#" belongs to the path or what follows it, not to a user
  // name, so the address is left as it is.
  if (at == std::string::npos || (authority_end != std::string::npos && at > authority_end)) return href;
  const std::string_view user(href.data() + kScheme.size(), at - kScheme.size());
  if (user.find(':') != std::string_view::npos) return href;
  return std::string(kScheme) + href.substr(at + 1);
}

}  // namespace

std::optional<ApiRepository> decode_repository(const Json& value) {
  JsonFields fields(value);
  ApiRepository repository;
  repository.uuid = fields.text("uuid", false);
  auto name = fields.text("name", true);
  repository.full_name = fields.text("full_name", false);
  repository.description = fields.text("description", false);
  auto is_private = fields.flag("is_private", true);
  repository.updated_on = fields.text("updated_on", false);
  // Missing links are not an error at this stage; summarizing refuses the repository for them with
  // its own message.
  repository.links = nested(fields, "links", decode_links);
  if (const Json* project = fields.object("project", false)) {
    JsonFields project_fields(*project);
    repository.project_key = project_fields.text("key", false);
    repository.project_name = project_fields.text("name", false);
    // The project object may be absent, or lack its key or name, but a field in it that does not
    // read makes the whole repository unreadable. The parent below follows the same rule.
    if (!project_fields.ok()) return std::nullopt;
  }
  if (const Json* parent = fields.object("parent", false)) {
    JsonFields parent_fields(*parent);
    repository.parent_full_name = parent_fields.text("full_name", false);
    if (!parent_fields.ok()) return std::nullopt;
  }
  if (!fields.ok() || !name || !is_private) return std::nullopt;
  repository.name = std::move(*name);
  repository.is_private = *is_private;
  return repository;
}

bool is_valid_project_key(std::string_view key) {
  // Callers pass keys that are present, and an empty one is refused here, so it ends up left out
  // of the summary.
  if (key.empty() || key.size() > 128) return false;
  for (char c : key) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

Result<RepositorySummary> summarize_bitbucket_repository(const ApiRepository& repository,
                                                         const std::string& workspace) {
  if (!repository.links) return Err(ErrKind::Other, std::string(kNoLinks));
  const ApiLinks& links = *repository.links;

  const ApiLink* https = nullptr;
  for (const ApiLink& link : links.clone)
    if (link.name && ascii_iequals(*link.name, "https")) {
      https = &link;
      break;
    }
  std::optional<std::string> clone_url;
  // The order matters: parse_bitbucket_remote accepts a user name of digits but no other, so a
  // link with "ana@" would be refused if the name were still there.
  if (https != nullptr && https->href) clone_url = parse_bitbucket_remote(without_user_name(*https->href));
  if (!clone_url) return Err(ErrKind::Other, std::string(kBadCloneUrl));

  auto web = link_href(links.html);
  // The web address is not stripped first, so one with any user information is refused.
  if (!web || !is_bitbucket_https_remote(*web)) return Err(ErrKind::Other, std::string(kBadWebUrl));

  RepositorySummary summary;
  // Without a full name, workspace "team" and name "app" give "team/app". This must be set before
  // the next line, which uses it in place of a missing uuid.
  summary.full_name = repository.full_name ? *repository.full_name : workspace + "/" + repository.name;
  summary.uuid = repository.uuid ? *repository.uuid : summary.full_name;
  summary.name = repository.name;
  summary.workspace = workspace;
  // Passed on even when blank, unlike the project and parent names below.
  summary.description = repository.description;
  summary.is_private = repository.is_private;
  summary.web_url = *web;
  summary.clone_url = std::move(*clone_url);
  // An avatar address that is not allowed leaves the field empty and the repository still counts.
  if (auto avatar = link_href(links.avatar); avatar && is_allowed_bitbucket_avatar(*avatar))
    summary.avatar_url = *avatar;
  summary.updated_at = repository.updated_on;
  // The key and the project name are judged separately, so a refused key does not remove the name.
  if (repository.project_key && is_valid_project_key(*repository.project_key))
    summary.project_key = repository.project_key;
  summary.project_name = not_blank(repository.project_name);
  summary.parent_full_name = not_blank(repository.parent_full_name);
  return summary;
}

Json to_json(const RepositorySummary& summary) {
  Json out = Json::object();
  out["uuid"] = summary.uuid;
  out["name"] = summary.name;
  out["fullName"] = summary.full_name;
  out["workspace"] = summary.workspace;
  out["description"] = optional_json(summary.description);
  out["isPrivate"] = summary.is_private;
  out["webUrl"] = summary.web_url;
  out["cloneUrl"] = summary.clone_url;
  out["avatarUrl"] = optional_json(summary.avatar_url);
  out["updatedAt"] = optional_json(summary.updated_at);
  out["projectKey"] = optional_json(summary.project_key);
  out["projectName"] = optional_json(summary.project_name);
  out["parentFullName"] = optional_json(summary.parent_full_name);
  return out;
}

}  // namespace tw::bitbucket
