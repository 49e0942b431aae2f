#include "terminal/shells.h"

#include <algorithm>

#include "core/text.h"
#include "platform/shell_processes.h"

namespace tw::terminal {
namespace {

struct Flavour {
  std::string_view program;  // the executable's file name
  std::string_view id;
  std::string_view label;
  bool bash_like;  // started without its profile and rc files
};

// The system shell (/bin/sh) keeps the catalogue's "posix" id and its label.
constexpr Flavour kFlavours[] = {
    {"sh", "posix", "Shell del sistema", false},
    {"bash", "bash", "Bash", true},
    {"dash", "dash", "Dash", false},
    {"zsh", "zsh", "Zsh", false},
    {"ksh", "ksh", "KornShell", false},
    {"ksh93", "ksh", "KornShell", false},
    {"mksh", "mksh", "MirBSD Korn Shell", false},
    {"yash", "yash", "Yash", false},
    {"posh", "posh", "Posh", false},
};

}  // namespace

std::optional<DiscoveredShell> shell_for_path(const std::string& path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  std::string_view program = std::string_view(path).substr(path.rfind('/') + 1);
  for (const Flavour& flavour : kFlavours) {
    if (flavour.program != program) continue;
    DiscoveredShell shell{path, std::string(flavour.id), std::string(flavour.label), {}};
    // The script the commands come in on is named by start_shell_process.
    if (flavour.bash_like) shell.args = {"--noprofile", "--norc"};
    return shell;
  }
  return std::nullopt;
}

std::vector<DiscoveredShell> shells_from_paths(const std::vector<std::string>& paths) {
  std::vector<DiscoveredShell> out;
  for (const auto& path : paths) {
    auto shell = shell_for_path(path);
    if (!shell) continue;
    bool seen = std::any_of(out.begin(), out.end(), [&](const DiscoveredShell& s) { return s.id == shell->id; });
    if (!seen) out.push_back(std::move(*shell));
  }
  return out;
}

std::vector<DiscoveredShell> list_available_shells() { return shells_from_paths(platform::usable_shells()); }

Json shells_to_json(const std::vector<DiscoveredShell>& shells) {
  Json list = Json::array();
  for (std::size_t i = 0; i < shells.size(); ++i)
    list.push_back({{"id", shells[i].id}, {"label", shells[i].label}, {"isDefault", i == 0}});
  return list;
}

std::string path_text(std::string_view path) { return decode_utf8_lossy(path); }

std::string terminal_prompt(std::string_view cwd) { return path_text(cwd) + " $"; }

}  // namespace tw::terminal
