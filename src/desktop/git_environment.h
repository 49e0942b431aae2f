// Which Git the application would run, its version, whether it is recent enough, and how Git
// can be installed on this system. Probed afresh on every request; nothing is cached.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"
#include "git/runner.h"

namespace tw::desktop {

inline constexpr std::string_view kMinimumGitVersion = "2.25.0";

// How Git can be installed here: through PackageKit when the system has its client, else by
// hand with the system's package manager (the command named when the system is known).
struct GitInstallationOption {
  std::string method;
  std::string label;
  bool available = false;
  std::string official_url;
  std::optional<std::string> manual_command;
  std::string note;
};

struct GitEnvironment {
  std::string os;
  std::string os_name;
  std::string architecture;
  std::optional<std::string> version;
  std::optional<std::string> executable;
  bool installed = false;
  bool compatible = false;
  std::optional<std::string> error;
  GitInstallationOption installation;
};

// "git version 2.45.1.windows.1" → {2, 45, 1}; none when the text is not Git's version line.
std::optional<std::array<std::uint32_t, 3>> parse_git_version(std::string_view text);

// The offer and the installer program behind it (PackageKit's client, or none).
struct GitInstallationPlan {
  GitInstallationOption option;
  std::optional<std::string> installer;
};

GitInstallationPlan git_installation_plan();
GitInstallationOption git_installation_option();

// Runs `git --version` with the Git the runner would use and describes the outcome.
GitEnvironment probe_git_environment(git::GitRunner& git);

// At most the first 2,000 characters of a program's output, decoded and trimmed.
std::string program_output_text(std::string_view bytes);

Json to_json(const GitInstallationOption& option);
Json to_json(const GitEnvironment& environment);

}  // namespace tw::desktop
