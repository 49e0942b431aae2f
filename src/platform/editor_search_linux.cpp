/*
 * Finds editors by testing a fixed table of launcher names and Flatpak ids against folders on
 * disk. editor_search_places turns the environment into those folders, and editor_candidates walks
 * them in stages, adding each hit to one CandidateList. The direct stages keep every hit, so one
 * kind can appear several times; the .desktop stage runs last because it only fills in kinds the
 * list does not hold yet. Candidates point into the static table of editor_kinds, so they stay
 * valid after the search.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

#include "platform/editor_search.h"
#include "platform/git_lookup.h"

namespace tw::platform {
namespace {

bool is_absolute(std::string_view folder) { return !folder.empty() && folder.front() == '/'; }

std::string join(std::string folder, std::string_view name) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + std::string(name);
}

// Splits a colon-separated list and keeps the absolute entries in order: "/usr/bin::bin:/opt/x"
// gives /usr/bin and /opt/x. Empty entries, which in PATH mean the current folder, are dropped.
std::vector<std::string> absolute_entries(std::string_view list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view entry = list.substr(start, end - start);
    if (is_absolute(entry)) out.emplace_back(entry);
    start = end + 1;
  }
  return out;
}

// Names of the entries of a folder, sorted, without "." and "..".
std::vector<std::string> entry_names(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  // readdir promises no order; sorting keeps the order of candidates, and which .desktop file
  // wins, the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

// Candidates in the order found, plus the ids of their kinds for the .desktop stage. Nothing is
// deduplicated here: a path reached through two folders is listed twice. found_ holds views of
// ids, which the static table keeps alive.
class CandidateList {
 public:
  bool add(const EditorKind& kind, const std::string& path) {
    if (!is_executable_file(path)) return false;
    found_.insert(kind.id);
    list_.push_back({&kind, path});
    return true;
  }
  bool found(const EditorKind& kind) const { return found_.count(kind.id) > 0; }
  std::vector<EditorCandidate> take() { return std::move(list_); }

 private:
  std::vector<EditorCandidate> list_;
  std::set<std::string_view> found_;
};

// Every launcher name of every kind, in table order, in one folder.
void scan_launcher_folder(CandidateList& list, const std::string& folder, bool jetbrains_only) {
  // Kinds are walked inside one folder, so an earlier PATH folder puts all its editors ahead of
  // those in later folders, whatever their place in the table.
  for (const EditorKind& kind : editor_kinds()) {
    if (jetbrains_only && !kind.jetbrains) continue;
    for (std::string_view launcher : kind.launchers) list.add(kind, join(folder, launcher));
  }
}

void scan_flatpak_exports(CandidateList& list, const std::string& folder) {
  for (const EditorKind& kind : editor_kinds())
    for (std::string_view app : kind.flatpak_ids) list.add(kind, join(folder, app));
}

// JetBrains Toolbox: apps/<product>/bin (current layout) and apps/<product>/<channel>/<version>/bin.
void scan_toolbox(CandidateList& list, const std::string& apps) {
  // For a product apps/idea this tries apps/idea/bin, then folders such as
  // apps/idea/ch-0/241.1/bin; an absent layout just adds nothing.
  for (const std::string& product : child_directories(apps)) {
    scan_launcher_folder(list, join(product, "bin"), true);
    for (const std::string& channel : child_directories(product))
      for (const std::string& version : child_directories(channel))
        scan_launcher_folder(list, join(version, "bin"), true);
  }
}

// "Key=value" with exactly this key (so "Exec[fr]=" and "ExecStart=" do not match).
bool starts_with_key(std::string_view line, std::string_view key) {
  return line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=';
}

// The Exec line of an application's [Desktop Entry]; empty for hidden entries and other types.
std::string desktop_entry_exec(const std::string& file) {
  std::ifstream in(file);
  std::string line, exec, type;
  bool in_entry = false, hidden = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.front() == '[') {
      // Any other group header, such as [Desktop Action new-window], ends the entry, so the Exec
      // lines of actions are not taken.
      in_entry = line == "[Desktop Entry]";
      continue;
    }
    if (!in_entry) continue;
    if (starts_with_key(line, "Exec")) exec = line.substr(5);
    if (starts_with_key(line, "Type")) type = line.substr(5);
    if (line == "Hidden=true") hidden = true;
  }
  // A file that cannot be read leaves type empty and so gives an empty string too, which
  // desktop_exec_program turns into none.
  return (hidden || type != "Application") ? std::string() : exec;
}

}  // namespace

// Must stay unchanged once built, since candidates keep pointers to its elements. No launcher name
// belongs to two kinds, which lets the .desktop stage stop at the first kind that matches.
const std::vector<EditorKind>& editor_kinds() {
  static const std::vector<EditorKind> kinds = {
      {"vscode", "Visual Studio Code", {"code"}, {"com.visualstudio.code"}},
      {"vscode-insiders", "Visual Studio Code Insiders", {"code-insiders"}, {}},
      {"cursor", "Cursor", {"cursor"}, {}},
      {"windsurf", "Windsurf", {"windsurf"}, {}},
      {"zed", "Zed", {"zed", "zeditor", "zedit"}, {"dev.zed.Zed"}},
      {"vscodium", "VSCodium", {"codium"}, {"com.vscodium.codium"}},
      {"intellij",
       "IntelliJ IDEA",
       {"idea", "idea.sh", "intellij-idea-ultimate", "intellij-idea-community"},
       {"com.jetbrains.IntelliJ-IDEA-Ultimate", "com.jetbrains.IntelliJ-IDEA-Community"},
       true},
      {"rider", "JetBrains Rider", {"rider", "rider.sh"}, {"com.jetbrains.Rider"}, true},
      {"pycharm",
       "PyCharm",
       {"pycharm", "pycharm.sh", "pycharm-professional", "pycharm-community"},
       {"com.jetbrains.PyCharm-Professional", "com.jetbrains.PyCharm-Community"},
       true},
      {"webstorm", "WebStorm", {"webstorm", "webstorm.sh"}, {"com.jetbrains.WebStorm"}, true},
      {"goland", "GoLand", {"goland", "goland.sh"}, {"com.jetbrains.GoLand"}, true},
      {"clion", "CLion", {"clion", "clion.sh"}, {"com.jetbrains.CLion"}, true},
      {"phpstorm", "PhpStorm", {"phpstorm", "phpstorm.sh"}, {"com.jetbrains.PhpStorm"}, true},
      {"rubymine", "RubyMine", {"rubymine", "rubymine.sh"}, {"com.jetbrains.RubyMine"}, true},
      {"sublime-text", "Sublime Text", {"subl", "sublime_text"}, {"com.sublimetext.three"}},
      {"kate", "Kate", {"kate"}, {"org.kde.kate"}},
      {"gnome-text-editor", "GNOME Text Editor", {"gnome-text-editor"}, {"org.gnome.TextEditor"}},
      {"gedit", "gedit", {"gedit"}, {"org.gnome.gedit"}},
      {"geany", "Geany", {"geany"}, {"org.geany.Geany"}},
  };
  return kinds;
}

EditorSearchPlaces editor_search_places() {
  EditorSearchPlaces places;
  if (const char* path = std::getenv("PATH")) places.path_value = path;
  const char* home = std::getenv("HOME");
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored in favour of HOME; if neither is absolute, data_home stays
  // empty and the searches based on it are skipped.
  if (data_home != nullptr && is_absolute(data_home))
    places.data_home = data_home;
  else if (home != nullptr && is_absolute(home))
    places.data_home = join(home, ".local/share");
  const char* data_dirs = std::getenv("XDG_DATA_DIRS");
  places.data_dirs =
      absolute_entries(data_dirs != nullptr && *data_dirs != '\0' ? data_dirs : "/usr/local/share:/usr/share");
  if (!places.data_home.empty()) places.flatpak_exports.push_back(join(places.data_home, "flatpak/exports/bin"));
  places.flatpak_exports.push_back("/var/lib/flatpak/exports/bin");
  places.install_roots.push_back("/opt");
  return places;
}

std::vector<EditorCandidate> editor_candidates(const EditorSearchPlaces& places) {
  CandidateList list;
  if (places.path_value)
    for (const std::string& folder : absolute_entries(*places.path_value)) scan_launcher_folder(list, folder, false);
  for (const std::string& folder : places.flatpak_exports)
    if (is_absolute(folder)) scan_flatpak_exports(list, folder);
  if (is_absolute(places.data_home)) {
    scan_launcher_folder(list, join(places.data_home, "JetBrains/Toolbox/scripts"), true);
    scan_toolbox(list, join(places.data_home, "JetBrains/Toolbox/apps"));
  }
  for (const std::string& root : places.install_roots)
    if (is_absolute(root))
      for (const std::string& product : child_directories(root)) scan_launcher_folder(list, join(product, "bin"), true);

  // Launchers named by .desktop files, for kinds no search above found; the first file (user
  // folder first, then the system ones in order) wins.
  std::vector<std::string> application_folders;
  if (is_absolute(places.data_home)) application_folders.push_back(join(places.data_home, "applications"));
  for (const std::string& dir : places.data_dirs)
    if (is_absolute(dir)) application_folders.push_back(join(dir, "applications"));
  for (const std::string& folder : application_folders) {
    for (const std::string& name : entry_names(folder)) {
      // ".desktop" has 8 characters, so "code.desktop" (12) is compared from position 4. The size
      // test comes first to keep the subtraction from wrapping.
      if (name.size() <= 8 || name.compare(name.size() - 8, 8, ".desktop") != 0) continue;
      auto program = desktop_exec_program(desktop_entry_exec(join(folder, name)));
      if (!program) continue;
      // A bare name such as "code" is looked up in PATH; a relative path with a slash, such as
      // "bin/code", is not, and the is_absolute test below drops it.
      if (program->find('/') == std::string::npos) {
        if (!places.path_value) continue;
        auto found = find_executable_in(*places.path_value, *program);
        if (!found) continue;
        program = found;
      }
      if (!is_absolute(*program)) continue;
      const std::string_view file_name = std::string_view(*program).substr(program->rfind('/') + 1);
      for (const EditorKind& kind : editor_kinds()) {
        if (std::find(kind.launchers.begin(), kind.launchers.end(), file_name) == kind.launchers.end()) continue;
        // add refuses a path that is not an executable file and leaves the kind unfound, so a
        // later .desktop file may still supply it.
        if (!list.found(kind)) list.add(kind, *program);
        break;
      }
    }
  }
  return list.take();
}

// Splits the whole value, then picks one word: env A=1 "/opt/My App/code" %F gives env, A=1,
// /opt/My App/code and %F, and the third is returned.
std::optional<std::string> desktop_exec_program(std::string_view exec) {
  // Words of the Exec value: separated by spaces, double-quoted words with \" \` \$ \\ escapes.
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < exec.size()) {
    while (i < exec.size() && (exec[i] == ' ' || exec[i] == '\t')) ++i;
    if (i >= exec.size()) break;
    std::string word;
    if (exec[i] == '"') {
      ++i;
      while (i < exec.size() && exec[i] != '"') {
        if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
        word += exec[i++];
      }
      // Steps over the closing quote; when it is missing, i ends one past exec.size(), which the
      // outer loop's test takes as the end.
      ++i;
    } else {
      while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t') word += exec[i++];
    }
    words.push_back(std::move(word));
  }
  std::size_t first = 0;
  if (!words.empty() && (words[0] == "env" || words[0] == "/usr/bin/env")) {
    first = 1;
    while (first < words.size() && words[first].find('=') != std::string::npos) ++first;
  }
  // None also when only assignments follow env, and for an empty quoted word.
  if (first >= words.size() || words[first].empty()) return std::nullopt;
  return words[first];
}

std::vector<std::string> child_directories(const std::string& folder) {
  std::vector<std::string> out;
  for (const std::string& name : entry_names(folder)) {
    const std::string path = join(folder, name);
    struct stat info {};
    // lstat describes the entry itself, so a link to a folder fails S_ISDIR; an entry that
    // vanished since the listing is skipped.
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) out.push_back(path);
  }
  return out;
}

}  // namespace tw::platform
