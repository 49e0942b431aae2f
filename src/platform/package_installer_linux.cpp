/*
 * Chooses the install command to show a user by matching the distribution's identifiers, taken
 * from os-release text, against a fixed table of package families. The system's own ID is tried
 * before its ID_LIKE relatives, and PATH is searched only when none of them is in the table.
 * Nothing is run here: the result is text, or none.
 */
#include <array>
#include <fstream>
#include <sstream>

#include "core/text.h"
#include "platform/git_lookup.h"
#include "platform/package_installer.h"

namespace tw::platform {
namespace {

struct PackageFamily {
  std::string_view manager;             // the program, looked for on PATH when os-release names no family
  std::string_view install;             // the command before the package name
  std::array<std::string_view, 6> ids;  // unused places stay empty
};

// Order matters for the PATH fallback: with both apt and dnf installed, apt wins.
constexpr PackageFamily kFamilies[] = {
    {"apt", "sudo apt install", {{"debian", "ubuntu", "linuxmint", "pop", "elementary", "raspbian"}}},
    {"dnf", "sudo dnf install", {{"fedora", "rhel", "centos", "rocky", "almalinux"}}},
    {"zypper", "sudo zypper install", {{"opensuse", "suse", "sles", "opensuse-leap", "opensuse-tumbleweed"}}},
    {"pacman", "sudo pacman -S", {{"arch", "manjaro", "endeavouros"}}},
    {"apk", "sudo apk add", {{"alpine"}}},
};

// The value of KEY=value or KEY="value" in os-release text.
std::string os_release_value(std::string_view text, std::string_view key) {
  for (std::string_view line : split_lines(text)) {
    line = trim_view(line);
    // The length test keeps line[key.size()] in range, and the "=" test stops key ID from matching
    // "ID_LIKE=debian", where that character is "_".
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=') continue;
    std::string_view value = line.substr(key.size() + 1);
    // At least two characters are required, so a lone quote is not taken as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return {};
}

std::string command_for(const PackageFamily& family, std::string_view package) {
  return std::string(family.install) + " " + std::string(package);
}

}  // namespace

std::optional<std::string> find_packagekit_client() { return find_executable_on_path("pkcon"); }

std::optional<std::string> manual_install_command(std::string_view os_release, std::string_view package) {
  std::vector<std::string> ids{os_release_value(os_release, "ID")};
  const std::string like = os_release_value(os_release, "ID_LIKE");
  for (std::string_view word : split_whitespace(like)) ids.emplace_back(word);
  // A missing ID is an empty string here, so the unused empty places in the table must be skipped
  // or it would match one. With an unlisted ID and ID_LIKE="ubuntu debian", "ubuntu" selects apt.
  for (const std::string& id : ids)
    for (const PackageFamily& family : kFamilies)
      for (std::string_view known : family.ids)
        if (!known.empty() && id == known) return command_for(family, package);
  for (const PackageFamily& family : kFamilies)
    if (find_executable_on_path(family.manager)) return command_for(family, package);
  return std::nullopt;
}

std::optional<std::string> system_install_command(std::string_view package) {
  std::ifstream in("/etc/os-release");
  if (!in) in.open("/usr/lib/os-release");
  std::ostringstream text;
  // If neither file opened, the text stays empty and PATH decides.
  text << in.rdbuf();
  return manual_install_command(text.str(), package);
}

}  // namespace tw::platform
