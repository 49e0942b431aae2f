#pragma once

#include "app/command.h"

namespace tw::startup {
// Records that the calling window's page is ready and attempts the hand-over.
Result<Json> cmd_startup_ready(const CommandContext& ctx);
}  // namespace tw::startup
