/*
 * Answers read-only questions about the connected account by fetching GitHub data and reshaping it
 * as JSON. Each call follows the same order: path check where there is an owner, then token, then
 * requests, and the first error ends it. Listings that can grow go through list_pages, which joins
 * the pages, while single objects and the creation catalogues use send_github_request directly. No
 * state is kept between calls, so each one fetches afresh.
 */
#include "github/listings.h"

#include "github/listing_records.h"
#include "github/paged_listing.h"
#include "github/repository_path.h"
#include "github/repository_record.h"
#include "github/session_token.h"

namespace tw::github {
namespace {

constexpr std::string_view kConnectForRepositories = "Conecta tu cuenta de GitHub antes de buscar repositorios.";
constexpr std::string_view kConnectForOrganizations = "Conecta tu cuenta de GitHub antes de buscar organizaciones.";

// The to_json overload is picked by the element type, so a new record type needs its own overload
// before it can be listed here.
template <class T>
Json json_list(const std::vector<T>& items) {
  Json out = Json::array();
  for (const T& item : items) out.push_back(to_json(item));
  return out;
}

}  // namespace

Result<Json> list_repositories(const GitHubApi& api) {
  auto token = require_access_token(api, kConnectForRepositories);
  if (!token) return token.err();
  // The per_page value must stay equal to kPageSize. list_pages stops at the first page with fewer
  // than 100 elements, so asking for 50 would end the listing after page 1 even when more
  // repositories exist.
  const net::QueryPairs query = {{"affiliation", "owner,collaborator,organization_member"},
                                 {"sort", "updated"},
                                 {"direction", "desc"},
                                 {"per_page", "100"}};
  auto repositories = list_pages<GitHubCloneRepository>(api, token.value(), {"user", "repos"}, query,
                                                        read_clone_repository, kRepositoryKeys);
  if (!repositories) return repositories.err();
  return json_list(repositories.value());
}

Result<Json> list_organizations(const GitHubApi& api) {
  auto token = require_access_token(api, kConnectForOrganizations);
  if (!token) return token.err();
  auto organizations =
      list_pages<GitHubOrganization>(api, token.value(), {"user", "orgs"}, {{"per_page", "100"}}, read_organization);
  if (!organizations) return organizations.err();
  return json_list(organizations.value());
}

Result<Json> list_branches(const GitHubApi& api, const std::string& owner, const std::string& repository) {
  if (auto valid = validate_github_repository_path(owner, repository); !valid) return valid.err();
  auto token = require_access_token(api, kConnectToContinue);
  if (!token) return token.err();
  auto names = list_pages<std::string>(api, token.value(), {"repos", owner, repository, "branches"},
                                       {{"per_page", "100"}}, read_branch_name);
  if (!names) return names.err();
  // The names are already plain texts, so the vector converts directly and json_list is not
  // needed.
  return Json(names.value());
}

Result<Json> get_repository(const GitHubApi& api, const std::string& owner, const std::string& repository) {
  if (auto valid = validate_github_repository_path(owner, repository); !valid) return valid.err();
  auto token = require_access_token(api, kConnectToContinue);
  if (!token) return token.err();
  GitHubRequest request;
  request.access_token = token.value();
  request.segments = {"repos", owner, repository};
  // Of the whole repository object only default_branch is decoded; a reply without it is an error,
  // not an empty answer.
  auto branch = send_github_request(api, request, read_default_branch);
  if (!branch) return branch.err();
  Json out = Json::object();
  out["defaultBranch"] = std::move(branch).value();
  return out;
}

// Two requests run one after the other with the same token, and the answer needs both: if the
// licences fail, the templates already fetched are dropped.
Result<Json> list_repository_creation_options(const GitHubApi& api) {
  auto token = require_access_token(api, kConnectToContinue);
  if (!token) return token.err();
  GitHubRequest templates_request;
  templates_request.access_token = token.value();
  templates_request.segments = {"gitignore", "templates"};
  // This reply is a bare array of names, hence decode_texts instead of a record reader.
  auto templates = send_github_request(api, templates_request, decode_texts);
  if (!templates) return templates.err();
  GitHubRequest licenses_request;
  licenses_request.access_token = token.value();
  licenses_request.segments = {"licenses"};
  // Not paged: one request for at most 100 licences, with no page pair added.
  licenses_request.query = {{"per_page", "100"}};
  // The decoder receives the whole body, so the lambda wraps the reader of one licence in
  // decode_array.
  auto licenses = send_github_request(api, licenses_request, [](const Json& body) {
    return decode_array<GitHubLicenseTemplate>(body, read_license_template);
  });
  if (!licenses) return licenses.err();
  Json out = Json::object();
  out["gitignoreTemplates"] = std::move(templates).value();
  out["licenses"] = json_list(licenses.value());
  return out;
}

}  // namespace tw::github
