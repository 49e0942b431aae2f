// The rebase commands: their rows of the command table and the bodies they name.
#include "app/command_areas.h"

namespace tw::git {

std::span<const CommandDef> rebase_command_rows() { return {}; }

}  // namespace tw::git
