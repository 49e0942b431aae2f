#pragma once

namespace tw {
// Window mode: builds the configuration, the windows and the event loop; never returns.
[[noreturn]] void run_desktop_app(int argc, char** argv);
}  // namespace tw
