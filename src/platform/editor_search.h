// Where code editors live on this system: launchers on PATH, Flatpak exports, JetBrains
// installations and the Exec lines of .desktop files. The search only looks at files: it
// starts nothing and reads no editor configuration.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::platform {

// One kind of editor: its id, its label and the file names its launchers go by.
struct EditorKind {
  std::string_view id;
  std::string_view label;
  std::vector<std::string_view> launchers;
  std::vector<std::string_view> flatpak_ids;
  bool jetbrains = false;
};

// Every editor kind looked for, in search order.
const std::vector<EditorKind>& editor_kinds();

// An executable regular file (links followed) that starts an editor of `kind`.
struct EditorCandidate {
  const EditorKind* kind = nullptr;
  std::string path;  // absolute, as found (links not resolved)
};

// The places searched. Every folder must be absolute to be searched; relative ones are skipped.
struct EditorSearchPlaces {
  std::optional<std::string> path_value;  // PATH; none when unset
  std::string data_home;                  // $XDG_DATA_HOME, or $HOME/.local/share; empty when unknown
  std::vector<std::string> data_dirs;     // $XDG_DATA_DIRS, or /usr/local/share and /usr/share
  std::vector<std::string> flatpak_exports;
  std::vector<std::string> install_roots;  // folders whose product folders hold bin/ (JetBrains under /opt)
};

// The places of this process's environment.
EditorSearchPlaces editor_search_places();

// Candidates in search order: PATH folders, Flatpak exports, JetBrains Toolbox scripts and
// installations, then .desktop launchers of kinds not found before.
std::vector<EditorCandidate> editor_candidates(const EditorSearchPlaces& places);

// The program an Exec line of a .desktop file starts (its first word, quotes removed, an
// `env VAR=value` prefix skipped); none for an empty line.
std::optional<std::string> desktop_exec_program(std::string_view exec);

// The paths of the sub-folders of `folder` that are real folders (links are not followed), in
// name order; empty when the folder cannot be listed.
std::vector<std::string> child_directories(const std::string& folder);

}  // namespace tw::platform
