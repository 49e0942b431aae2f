// The start-up command as a row of the command table.
#pragma once

#include "app/command.h"
#include "startup/startup_ready.h"

namespace tw::startup {

inline constexpr CommandDef kCommandRows[] = {
    {"startup_ready", Mode::AsyncTask, {StateNeed::Window, StateNeed::StartupState}, {}, &cmd_startup_ready},
};

}  // namespace tw::startup
