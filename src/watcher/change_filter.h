// Which file-system changes below a repository matter to the interface.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_watcher.h"

namespace tw::watcher {

// The desktop-shell project folder whose "target" subfolder holds native build output.
inline constexpr std::string_view kShellProjectFolder = "src-tauri";

// Whether a change to `path` may change what the interface shows. `root` is the canonical
// repository folder; a path outside it is judged as a whole.
bool is_relevant_path(std::string_view root, std::string_view path);

// Whether a folder below `root` can hold a relevant path, so it is worth watching at all.
bool folder_worth_watching(std::string_view root, std::string_view folder);

// The change handler's decision for one notification.
bool is_relevant_event(std::string_view root, const platform::FileEvent& event);

}  // namespace tw::watcher
