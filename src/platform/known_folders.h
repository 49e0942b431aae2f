// Per-user folders the operating system designates.
#pragma once

#include <string>

#include "core/result.h"

namespace tw::platform {

// The per-user folder for local application data. On Linux: $XDG_DATA_HOME when it is an
// absolute path, else $HOME/.local/share. The error names what was missing.
Result<std::string> local_app_data_folder();

// The user's desktop folder, as the session names it (~/.config/user-dirs.dirs, read by GLib,
// else $HOME/Desktop); the home folder when that folder does not exist.
Result<std::string> desktop_folder();

}  // namespace tw::platform
