// Creating a GitLab project for the connected account, seeded in the same call with a
// .gitignore, a LICENSE and a CI file from GitLab's own templates. Everything that can be
// checked is checked before the project is created, and template texts are fetched first,
// so a refusal never leaves a half-made project; a failed seeding commit is only a warning.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/json.h"
#include "core/result.h"
#include "gitlab/services.h"

namespace tw::gitlab {

struct GitLabProjectInput {
  std::string name;
  std::string path;
  std::string description;
  std::string visibility;  // "private" or "public", never trimmed
  bool initialize_readme = false;
  std::string default_branch;
  std::optional<std::uint64_t> namespace_id;
  std::optional<std::string> gitignore_template;
  std::optional<std::string> license_template;
  bool enable_sast = false;
  bool enable_secret_detection = false;
};

// The CI file that switches on the chosen security jobs ("include:" and one line per job).
std::string gitlab_ci_text(bool sast, bool secret_detection);

// {project, initializationWarning}, or one sentence.
Result<Json> create_gitlab_project(const GitLabServices& services, const GitLabProjectInput& input);

}  // namespace tw::gitlab
