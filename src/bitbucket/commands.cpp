// The Bitbucket commands: sign-in, workspaces, repositories, identity, creation and clone.
#include "app/command_areas.h"

namespace tw::bitbucket {

std::span<const CommandDef> command_rows() { return {}; }

}  // namespace tw::bitbucket
