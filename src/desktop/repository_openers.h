// Opening a repository, its folder or one of its files outside the application. Every path is
// resolved and checked here before anything is launched; the launch itself is the desktop's.
#pragma once

#include <string>

#include "core/result.h"
#include "git/runner.h"

namespace tw::desktop {

// How launches reach the desktop; tests put recorders in its place.
struct Launcher {
  Status (*open_default)(const std::string& path);
  Status (*open_with)(const std::string& program, const std::string& path);
  Status (*reveal)(const std::string& path);
};

// The desktop's own launchers.
const Launcher& system_launcher();

// `root` is the repository's top-level folder as the dispatcher resolved it.
Status open_repository_in_editor(const std::string& root, const std::string& editor_path, git::GitRunner& git,
                                 const Launcher& launcher = system_launcher());
Status open_repository_folder(const std::string& root, git::GitRunner& git,
                              const Launcher& launcher = system_launcher());
Status open_repository_file(const std::string& root, const std::string& file_path, bool show_in_folder,
                            const Launcher& launcher = system_launcher());

}  // namespace tw::desktop
