// Creating a repository in the connected account's own space, optionally with a README, a
// .gitignore template and a licence that GitHub writes itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "github/api.h"

namespace tw::github {

struct CreateRepositoryArgs {
  std::string name;
  std::string description;
  bool is_private = true;
  bool initialize_readme = false;
  std::optional<std::string> gitignore_template;
  std::optional<std::string> license_template;
};

// The trimmed value when it is 1 to 100 bytes without a control character; otherwise
// "La plantilla de {label} no es válida.".
Result<std::string> validate_template_name(std::string_view value, std::string_view label);

// Name and description are judged before the sign-in is read, the templates after it; then
// POST user/repos. Answers the new repository's record.
Result<Json> create_repository(const GitHubApi& api, const CreateRepositoryArgs& args);

}  // namespace tw::github
