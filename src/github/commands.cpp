// The GitHub commands: sign-in, account, repositories, organisations, branches, forks and creation.
#include "app/command_areas.h"

namespace tw::github {

std::span<const CommandDef> command_rows() { return {}; }

}  // namespace tw::github
