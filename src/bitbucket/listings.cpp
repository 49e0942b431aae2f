/*
 * Lists the account's workspaces and, workspace by workspace, their repositories. Both listings
 * begin with the same paged request, then check each workspace slug before using it, since the
 * slug becomes part of the next request's path. Paging and decoding are left to the shared paging
 * loop. A failure at any point discards what was gathered, so callers get a full answer or an
 * error, not a partial list with a warning.
 */
#include "bitbucket/listings.h"

#include "bitbucket/paging.h"
#include "bitbucket/remote_checks.h"
#include "core/strict_json.h"
#include "core/text.h"

namespace tw::bitbucket {
namespace {

Result<std::vector<ApiWorkspacePermission>> workspace_entries(const Service& service,
                                                              const StoredBitbucketCredential& session) {
  auto first = bitbucket_api_url(service, {"user", "workspaces"}, {{"pagelen", std::string(kPageSize)}});
  if (!first) return first.err();
  return get_bitbucket_paged(service, session, first.value(), decode_workspace_permission);
}

}  // namespace

std::optional<ApiWorkspacePermission> decode_workspace_permission(const Json& value) {
  JsonFields fields(value);
  const Json* workspace = fields.object("workspace", true);
  // Absent is allowed here and stays distinct from false; validation later turns it into false.
  auto administrator = fields.flag("administrator", false);
  if (!fields.ok() || workspace == nullptr) return std::nullopt;
  JsonFields inner(*workspace);
  auto slug = inner.text("slug", true);
  // The slug starts empty in this initializer and is filled in below, once it is known to be
  // present.
  ApiWorkspacePermission entry{{}, inner.text("name", false), inner.text("uuid", false), administrator};
  if (!inner.ok() || !slug) return std::nullopt;
  entry.slug = std::move(*slug);
  return entry;
}

// A bad slug refuses the entry, while the other fields get defaults. A name of "  " with slug
// "team" becomes "team"; a name with some visible text is kept as received, outer spaces included.
Result<Workspace> validate_bitbucket_workspace(const ApiWorkspacePermission& entry) {
  if (!is_valid_bitbucket_workspace_slug(entry.slug)) return Err(ErrKind::Other, std::string(kBadWorkspace));
  Workspace workspace;
  workspace.slug = entry.slug;
  workspace.name = entry.name && !trim_view(*entry.name).empty() ? *entry.name : entry.slug;
  workspace.uuid = entry.uuid.value_or("");
  workspace.administrator = entry.administrator.value_or(false);
  return workspace;
}

Json to_json(const Workspace& workspace) {
  Json out = Json::object();
  out["slug"] = workspace.slug;
  out["name"] = workspace.name;
  out["uuid"] = workspace.uuid;
  out["administrator"] = workspace.administrator;
  return out;
}

Result<std::vector<Workspace>> list_workspaces(const Service& service, const StoredBitbucketCredential& session) {
  auto entries = workspace_entries(service, session);
  if (!entries) return entries.err();
  std::vector<Workspace> out;
  for (const ApiWorkspacePermission& entry : entries.value()) {
    auto workspace = validate_bitbucket_workspace(entry);
    // One invalid slug fails the whole listing instead of being skipped.
    if (!workspace) return workspace.err();
    out.push_back(std::move(workspace).value());
  }
  return out;
}

Result<std::vector<RepositorySummary>> list_repositories(const Service& service,
                                                         const StoredBitbucketCredential& session) {
  auto entries = workspace_entries(service, session);
  if (!entries) return entries.err();
  std::vector<RepositorySummary> out;
  for (const ApiWorkspacePermission& entry : entries.value()) {
    // Once the list is full, the remaining workspaces are neither checked nor requested, so a bad
    // slug among them goes unnoticed.
    if (out.size() >= kMaxListedEntries) break;
    auto workspace = validate_bitbucket_workspace(entry);
    if (!workspace) return workspace.err();
    auto first =
        bitbucket_api_url(service, {"repositories", workspace.value().slug}, {{"pagelen", std::string(kPageSize)}});
    if (!first) return first.err();
    auto repositories = get_bitbucket_paged(service, session, first.value(), decode_repository);
    if (!repositories) return repositories.err();
    for (const ApiRepository& repository : repositories.value()) {
      // The paging limit applies to each workspace's listing, so the total needs its own check.
      // With 700 entries gathered and 500 more received, 300 are added and the other 200 are not
      // even summarized.
      if (out.size() >= kMaxListedEntries) break;
      auto summary = summarize_bitbucket_repository(repository, workspace.value().slug);
      if (!summary) return summary.err();
      out.push_back(std::move(summary).value());
    }
  }
  return out;
}

}  // namespace tw::bitbucket
