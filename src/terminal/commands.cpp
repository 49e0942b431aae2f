// The terminal commands: their rows of the command table and the bodies they name.
#include "app/command_areas.h"

namespace tw::terminal {

std::span<const CommandDef> command_rows() { return {}; }

}  // namespace tw::terminal
