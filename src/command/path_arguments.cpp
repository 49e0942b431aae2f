#include "command/path_arguments.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/text.h"

namespace tw {
namespace {

// How one folder argument is read by its command. The first row that names the argument
// decides; a row without a refusal exempts it.
struct FolderArgument {
  std::string_view command;  // empty: every command with this key
  std::string_view key;
  bool trimmed;       // the command trims the value before using it
  bool blank_is_own;  // the command answers a blank value with its own message
  std::string_view refusal;
};

constexpr std::string_view kRepositoryRefusal = kRepositoryPathRefusal;

// Clone destinations are not listed: the clone makes them absolute from "~/" itself.
// Worktree locations have their own check with their own messages. A stop of the watcher
// only compares its text with the watched path and touches no folder.
constexpr std::array<FolderArgument, 6> kFolderArguments{{
    {"stop_repository_watcher", "repoPath", false, false, ""},
    {"start_repository_watcher", "repoPath", true, true, kRepositoryRefusal},
    {"", "repoPath", false, false, kRepositoryRefusal},
    {"inspect_repository", "path", false, false, kRepositoryRefusal},
    {"remember_repository", "path", false, true,
     "Solo se pueden guardar repositorios indicados con una ruta absoluta."},
    {"init_repository", "destination", true, true, "La carpeta destino debe indicarse con una ruta absoluta."},
}};

}  // namespace

bool is_absolute_path(std::string_view text) { return !text.empty() && text.front() == '/'; }

std::optional<std::string> path_argument_error(std::string_view command, std::string_view key, std::string_view value) {
  for (const FolderArgument& arg : kFolderArguments) {
    if (arg.key != key || (!arg.command.empty() && arg.command != command)) continue;
    if (arg.refusal.empty()) return std::nullopt;
    const std::string_view used = arg.trimmed ? tw::trim_view(value) : value;
    if (arg.blank_is_own && tw::trim_view(value).empty()) return std::nullopt;
    if (is_absolute_path(used)) return std::nullopt;
    return std::string(arg.refusal);
  }
  return std::nullopt;
}

Result<std::string> absolute_destination(std::string_view destination) {
  if (destination == "~" || starts_with(destination, "~/")) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || !is_absolute_path(home))
      return Err(ErrKind::NotFound, "No se pudo localizar la carpeta personal para la carpeta destino.");
    std::string folder = home;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder + std::string(destination.substr(1));
  }
  if (is_absolute_path(destination)) return std::string(destination);
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  if (ec) return Err(ErrKind::NotFound, "No se pudo resolver la carpeta destino: " + ec.message());
  return (here / std::string(destination)).string();
}

}  // namespace tw
