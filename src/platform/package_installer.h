// Installing system packages for the user: PackageKit's command-line client when the system
// has it, otherwise the command the user can run with the system's own package manager.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tw::platform {

// PackageKit's client program (pkcon) on PATH, or none.
std::optional<std::string> find_packagekit_client();

// The command that installs `package` with the package manager of the system that
// /etc/os-release describes (its text given), e.g. "sudo apt install git"; when the text names
// no known family, the first package manager found on PATH decides; none when nothing does.
std::optional<std::string> manual_install_command(std::string_view os_release, std::string_view package);

// The same for this system.
std::optional<std::string> system_install_command(std::string_view package);

}  // namespace tw::platform
