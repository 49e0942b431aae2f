// What the GitLab creation form offers: the account's namespaces and GitLab's .gitignore and
// licence template catalogues, and the fetch of one template's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "gitlab/services.h"

namespace tw::gitlab {

struct GitLabNamespaceOption {
  std::uint64_t id = 0;
  std::string name;
  std::string full_path;
  std::string kind;
};

struct GitLabTemplateOption {
  std::string key;
  std::string name;
};

// Up to ten pages of 100, sorted by full_path byte-wise (stable).
Result<std::vector<GitLabNamespaceOption>> list_gitlab_namespaces(const GitLabApi& api, std::string_view token);

// `kind` is "gitignores" or "licenses": one request, the API's order.
Result<std::vector<GitLabTemplateOption>> list_gitlab_templates(const GitLabApi& api, std::string_view token,
                                                                std::string_view kind);

// The `content` of templates/{kind}/{key} with these query pairs.
Result<std::string> fetch_gitlab_template(const GitLabApi& api, std::string_view token, std::string_view kind,
                                          std::string_view key, const net::QueryPairs& query);

// {namespaces, gitignoreTemplates, licenses} for a signed-in account with the "api" scope.
Result<Json> list_gitlab_project_creation_options(const GitLabServices& services);

}  // namespace tw::gitlab
