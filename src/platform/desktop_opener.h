// Handing paths to the desktop: the default application of a file or folder, a chosen
// program, and the file manager with an item selected. Each call returns once the launch
// was handed over; none waits for the launched application. Errors carry the system's text.
#pragma once

#include <string>

#include "core/result.h"

namespace tw::platform {

// Opens an address with the desktop's default application for it; `none_found` is the text of
// the failure when the desktop says nothing of why. An application started here gets every
// signal at its default action and none blocked (see child_signals.h).
Status open_uri_with_default_handler(const std::string& uri, const char* none_found);

// Opens an absolute path with its default application (a folder in the file manager).
Status open_with_default_handler(const std::string& path);

// Starts `program` (an absolute path) with `path` as its only argument, detached in its own
// session, with standard input and outputs on /dev/null.
Status open_with_program(const std::string& program, const std::string& path);

// Shows an absolute path selected in the file manager through its D-Bus interface
// (org.freedesktop.FileManager1.ShowItems); without one, opens the item's folder instead.
Status reveal_in_file_manager(const std::string& path);

}  // namespace tw::platform
