// The workspaces of the connected account and the repositories of all of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bitbucket/api.h"
#include "bitbucket/repository_record.h"
#include "core/json.h"
#include "core/result.h"

namespace tw::bitbucket {

inline constexpr std::string_view kBadWorkspace = "Bitbucket devolvió un workspace con un identificador no válido.";

// One entry of the workspaces listing.
struct ApiWorkspacePermission {
  std::string slug;
  std::optional<std::string> name;
  std::optional<std::string> uuid;
  std::optional<bool> administrator;
};
std::optional<ApiWorkspacePermission> decode_workspace_permission(const Json& value);

struct Workspace {
  std::string slug;
  std::string name;
  std::string uuid;
  bool administrator = false;
};
Result<Workspace> validate_bitbucket_workspace(const ApiWorkspacePermission& entry);
Json to_json(const Workspace& workspace);

Result<std::vector<Workspace>> list_workspaces(const Service& service, const StoredBitbucketCredential& session);
// At most 1,000 repositories over all workspaces, in the API's order.
Result<std::vector<RepositorySummary>> list_repositories(const Service& service,
                                                         const StoredBitbucketCredential& session);

}  // namespace tw::bitbucket
