// The GitLab commands: sign-in, profiles, projects, creation and clone.
#include "app/command_areas.h"

namespace tw::gitlab {

std::span<const CommandDef> command_rows() { return {}; }

}  // namespace tw::gitlab
