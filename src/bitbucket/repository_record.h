// A Bitbucket repository as the API describes it, and the flat summary the interface gets:
// clone and web addresses must be Bitbucket HTTPS addresses or the repository is refused;
// avatar, project and parent details are dropped when they do not qualify.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bitbucket/api_records.h"
#include "core/json.h"
#include "core/result.h"

namespace tw::bitbucket {

inline constexpr std::string_view kNoLinks = "Bitbucket devolvió un repositorio sin enlaces de navegación.";
inline constexpr std::string_view kBadCloneUrl = "Bitbucket devolvió una URL HTTPS de clonación no válida.";
inline constexpr std::string_view kBadWebUrl = "Bitbucket devolvió una URL web no válida.";

struct ApiRepository {
  std::optional<std::string> uuid;
  std::string name;
  std::optional<std::string> full_name;
  std::optional<std::string> description;
  bool is_private = false;
  std::optional<std::string> updated_on;
  std::optional<ApiLinks> links;
  std::optional<std::string> project_key;
  std::optional<std::string> project_name;
  std::optional<std::string> parent_full_name;
};

std::optional<ApiRepository> decode_repository(const Json& value);

struct RepositorySummary {
  std::string uuid;
  std::string name;
  std::string full_name;
  std::string workspace;
  std::optional<std::string> description;
  bool is_private = false;
  std::string web_url;
  std::string clone_url;
  std::optional<std::string> avatar_url;
  std::optional<std::string> updated_at;
  std::optional<std::string> project_key;
  std::optional<std::string> project_name;
  std::optional<std::string> parent_full_name;
};

Result<RepositorySummary> summarize_bitbucket_repository(const ApiRepository& repository, const std::string& workspace);

Json to_json(const RepositorySummary& summary);

// A Bitbucket project key: 1 to 128 bytes of ASCII letters, digits, "_" and "-".
bool is_valid_project_key(std::string_view key);

}  // namespace tw::bitbucket
