// What every child this process starts gets of signals: each at its default action and none
// blocked, whatever this process inherited (started in the background of a script, a shell
// ignores SIGINT and SIGQUIT in it, and its children would inherit that) or set for itself.
#pragma once

#include <spawn.h>

namespace tw::platform {

// Adds to `attr` every signal at its default action and an empty mask, keeping its other flags.
void give_default_signals(posix_spawnattr_t& attr);

// The same, in a child between fork and exec (a GLib child set-up): async-signal-safe.
void reset_signals_in_child();

}  // namespace tw::platform
