// The GitHub pull-request commands: lookup, listing, creation, comments and check runs.
#include "app/command_areas.h"

namespace tw::github {

std::span<const CommandDef> pull_request_command_rows() { return {}; }

}  // namespace tw::github
