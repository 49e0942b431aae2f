// The shells a terminal session can run: which of this machine's shells are offered, under
// which id and label, with which start arguments, and the prompt shown for them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace tw::terminal {

// One usable shell. Every shell offered speaks the POSIX command language, so one command
// wrapper serves them all.
struct DiscoveredShell {
  std::string path;               // the executable, absolute
  std::string id;                 // stable across runs: stored as the user's preference
  std::string label;              // shown to the user
  std::vector<std::string> args;  // the arguments it starts with, each one separate
};

// The shell behind an absolute executable path, or none when the program is not a POSIX
// shell this terminal can drive (csh, fish, restricted shells, multiplexers, ...).
std::optional<DiscoveredShell> shell_for_path(const std::string& path);

// The shells offered for `paths` (in order, the login shell first): one per id, the first
// path of an id winning.
std::vector<DiscoveredShell> shells_from_paths(const std::vector<std::string>& paths);

// The shells of this machine, read afresh on every call.
std::vector<DiscoveredShell> list_available_shells();

// [{id, label, isDefault}], isDefault true for the first entry only.
Json shells_to_json(const std::vector<DiscoveredShell>& shells);

// A folder path as the interface shows it: bytes that are not UTF-8 become U+FFFD.
std::string path_text(std::string_view path);

// The prompt shown before the first command of a session in `cwd`.
std::string terminal_prompt(std::string_view cwd);

}  // namespace tw::terminal
