// Installing Git when it is missing or too old: through PackageKit's client when the system
// has it; otherwise the answer names the command that installs Git on this system. One
// installation runs at a time in the whole process.
#pragma once

#include <string>

#include "core/json.h"
#include "core/result.h"
#include "desktop/git_environment.h"

namespace tw::desktop {

struct GitInstallResult {
  GitEnvironment environment;
  bool pending = false;  // the installer finished but Git is not usable by this process yet
  std::string message;
};

// Blocks for as long as the installer runs; a second call meanwhile is refused at once.
Result<GitInstallResult> install_git_engine(git::GitRunner& git);

Json to_json(const GitInstallResult& result);

}  // namespace tw::desktop
