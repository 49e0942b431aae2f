/*
 * Finds out whether a usable Git is present and how it could be installed. The probe fills in the
 * system details and the installation option first, then runs Git and adds either an error or the
 * version, so even a failed probe gives an answer that can be shown. The plan also keeps the
 * installer it found, while the option is the part turned into JSON.
 */
#include "desktop/git_environment.h"

#include <sys/utsname.h>

#include "core/text.h"
#include "git/runner.h"
#include "platform/git_lookup.h"
#include "platform/package_installer.h"
#include "platform/process.h"

namespace tw::desktop {
namespace {

constexpr std::size_t kMessageLimit = 2000;

std::string machine_architecture() {
  struct utsname names {};
  // A failed call costs only this one detail; the rest of the probe goes on.
  if (::uname(&names) != 0) return "unknown";
  return names.machine;
}

}  // namespace

std::string program_output_text(std::string_view bytes) {
  // Decoded before it is cut, because the loop below trusts each lead byte to give its character's
  // length, which holds only for valid UTF-8.
  std::string text = decode_utf8_lossy(bytes);
  std::size_t cut = 0, characters = 0;
  while (cut < text.size() && characters < kMessageLimit) {
    const auto lead = static_cast<unsigned char>(text[cut]);
    // Steps over whole characters so the cut never splits one: "é" starts with C3 and counts as
    // one character but two bytes, so 2000 of them keep 4000 bytes.
    cut += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    ++characters;
  }
  // Trimming comes after the cut, so leading white space uses up part of the limit.
  return trim(std::string_view(text).substr(0, std::min(cut, text.size())));
}

std::optional<std::array<std::uint32_t, 3>> parse_git_version(std::string_view text) {
  std::string_view rest = trim_view(text);
  constexpr std::string_view kPrefix = "git version ";
  if (!starts_with(rest, kPrefix)) return std::nullopt;
  // Only the first word after the prefix matters: "git version 2.45.1 (extra)" is read as 2.45.1.
  auto words = split_whitespace(rest.substr(kPrefix.size()));
  if (words.empty()) return std::nullopt;
  auto parts = split(words.front(), '.');
  if (parts.size() < 2) return std::nullopt;
  auto major = parse_u32(parts[0]);
  auto minor = parse_u32(parts[1]);
  auto patch = parts.size() > 2 ? parse_u32(parts[2]) : std::optional<std::uint32_t>(0);
  if (!major || !minor || !patch) return std::nullopt;
  return std::array<std::uint32_t, 3>{*major, *minor, *patch};
}

GitInstallationPlan git_installation_plan() {
  GitInstallationPlan plan;
  GitInstallationOption& option = plan.option;
  option.official_url = "https://git-scm.com/install/linux";
  plan.installer = platform::find_packagekit_client();
  // option.available is true exactly when plan.installer is set; keep the two in step.
  if (plan.installer) {
    option.method = "packagekit";
    option.label = "PackageKit";
    option.available = true;
    option.manual_command = "pkcon install git";
    option.note =
        "Instala Git mediante PackageKit, el servicio de software del sistema. El sistema puede pedir tu contraseña "
        "para autorizar la instalación.";
    return plan;
  }
  option.method = "manual";
  option.label = "Gestor de paquetes";
  option.available = false;
  // May be none when no command is known for this system; the note then speaks of the package
  // manager in general.
  option.manual_command = platform::system_install_command("git");
  option.note = option.manual_command
                    ? "PackageKit no está disponible. Instala Git desde una terminal con «" + *option.manual_command +
                          "» y vuelve a comprobar aquí."
                    : std::string(
                          "PackageKit no está disponible. Instala Git con el gestor de paquetes de tu sistema "
                          "y vuelve a comprobar aquí.");
  return plan;
}

GitInstallationOption git_installation_option() { return git_installation_plan().option; }

GitEnvironment probe_git_environment(git::GitRunner& git) {
  GitEnvironment environment;
  environment.os = "linux";
  environment.os_name = "Linux";
  environment.architecture = machine_architecture();
  environment.installation = git_installation_option();

  // Through the runner, with the pinned settings and environment every other Git run gets.
  platform::ChildOutcome run = git.run(git::GitCall{".", {"--version"}});
  // Two kinds of failure are kept apart: here Git could not be run properly, and the runner's text
  // explains it; below it ran but exited with an error, and its own error output is used. Both
  // return before `installed` is set.
  if (run.failure != platform::ChildFailure::None) {
    environment.error = "No se pudo ejecutar Git: " + run.failure_text;
    return environment;
  }
  if (run.exit_code != 0) {
    environment.error = program_output_text(run.err);
    return environment;
  }
  environment.installed = true;
  environment.executable = decode_utf8_lossy(platform::find_git_executable());
  environment.version = program_output_text(run.out);
  auto parsed = parse_git_version(*environment.version);
  // Parsed once and kept. The prefix is added so the minimum goes through the same parser as Git's
  // own output.
  static const auto minimum = parse_git_version("git version " + std::string(kMinimumGitVersion));
  // Arrays compare part by part as numbers, so {2, 10, 0} is above {2, 9, 5}, which a text
  // comparison would get wrong. A version that cannot be parsed counts as incompatible, though Git
  // is still reported as installed.
  environment.compatible = parsed && minimum && *parsed >= *minimum;
  if (!environment.compatible)
    environment.error = "Tarnwick requiere Git " + std::string(kMinimumGitVersion) +
                        " o posterior. Actualiza Git para usar todas las funciones.";
  return environment;
}

Json to_json(const GitInstallationOption& option) {
  Json out = Json::object();
  out["method"] = option.method;
  out["label"] = option.label;
  out["available"] = option.available;
  out["officialUrl"] = option.official_url;
  // A missing command is sent as an explicit null, so the key is present in either case.
  out["manualCommand"] = option.manual_command ? Json(*option.manual_command) : Json(nullptr);
  out["note"] = option.note;
  return out;
}

Json to_json(const GitEnvironment& environment) {
  // Keeps version, executable and error in the answer as null when unset, so its shape is the same
  // whether or not Git was found.
  auto text_or_null = [](const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); };
  Json out = Json::object();
  out["os"] = environment.os;
  out["osName"] = environment.os_name;
  out["architecture"] = environment.architecture;
  out["version"] = text_or_null(environment.version);
  out["executable"] = text_or_null(environment.executable);
  out["installed"] = environment.installed;
  out["compatible"] = environment.compatible;
  out["minimumVersion"] = std::string(kMinimumGitVersion);
  out["error"] = text_or_null(environment.error);
  out["installation"] = to_json(environment.installation);
  return out;
}

}  // namespace tw::desktop
