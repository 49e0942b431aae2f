// The commands that read a rebase's state and publish its result: their rows of the command
// table and the bodies they name.
#include "app/command_areas.h"

namespace tw::git {

std::span<const CommandDef> rebase_status_command_rows() { return {}; }

}  // namespace tw::git
