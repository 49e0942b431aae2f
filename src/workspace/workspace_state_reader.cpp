// Reading a WorkspaceState: exact keys, unknown keys skipped, a repeated key refused, the
// required keys checked in record order once the object is closed, then the defaults.
#include <fmt/format.h>

#include <array>
#include <bitset>

#include "workspace/json_cursor.h"
#include "workspace/workspace_state.h"

namespace tw::workspace {
namespace {

constexpr std::string_view kU16 = "u16";
constexpr std::string_view kString = "a string";
constexpr std::string_view kBool = "a boolean";

constexpr std::array<std::string_view, 20> kKeys = {"repositoryTabs",
                                                    "activeRepositoryPath",
                                                    "workspaceTab",
                                                    "preferredRepositoryView",
                                                    "isTerminalOpen",
                                                    "isLeftSidebarCollapsed",
                                                    "leftSidebarWidth",
                                                    "isRightSidebarCollapsed",
                                                    "rightSidebarWidth",
                                                    "expandedTools",
                                                    "themeId",
                                                    "uiZoom",
                                                    "interfaceFontId",
                                                    "monoFontId",
                                                    "mergeStrategy",
                                                    "autoFetchIntervalMinutes",
                                                    "commitAndPushByDefault",
                                                    "terminalShellId",
                                                    "showCommitReferences",
                                                    "compactFileTreePaths"};
// Indexes into kKeys of the keys that must be present, in the order they are tested.
constexpr std::array<int, 8> kRequired = {0, 2, 4, 5, 6, 7, 8, 9};

int key_index(std::string_view key) {
  for (std::size_t i = 0; i < kKeys.size(); ++i)
    if (kKeys[i] == key) return static_cast<int>(i);
  return -1;
}

Status read_text(JsonCursor& in, std::string& out) {
  auto v = in.read_string(kString);
  if (!v) return v.err();
  out = std::move(v).value();
  return ok_status();
}

Status read_flag(JsonCursor& in, bool& out) {
  auto v = in.read_bool(kBool);
  if (!v) return v.err();
  out = v.value();
  return ok_status();
}

Status read_u16(JsonCursor& in, std::uint16_t& out) {
  auto v = in.read_unsigned(65535, kU16);
  if (!v) return v.err();
  out = static_cast<std::uint16_t>(v.value());
  return ok_status();
}

template <class T, class Read>
Status read_optional(JsonCursor& in, std::optional<T>& out, Read read) {
  auto null = in.take_null();
  if (!null) return null.err();
  if (null.value()) {
    out.reset();
    return ok_status();
  }
  T value{};
  Status s = read(in, value);
  if (s) out = std::move(value);
  return s;
}

Status read_tab(JsonCursor& in, WorkspaceRepositoryTab& tab) {
  return in.read_record("struct WorkspaceRepositoryTab", {"root", "name", "branch"}, [&](std::size_t i) {
    return read_text(in, i == 0 ? tab.root : i == 1 ? tab.name : tab.branch);
  });
}

Status read_tabs(JsonCursor& in, std::vector<WorkspaceRepositoryTab>& tabs) {
  return in.read_array("a sequence", [&]() -> Status {
    WorkspaceRepositoryTab tab;
    Status s = read_tab(in, tab);
    if (s) tabs.push_back(std::move(tab));
    return s;
  });
}

Status read_tools(JsonCursor& in, std::map<std::string, bool>& tools) {
  return in.read_object("a map", [&](std::string key) -> Status {
    bool expanded = false;
    Status s = read_flag(in, expanded);
    if (s) tools[std::move(key)] = expanded;  // a repeated key: the later value wins
    return s;
  });
}

Status read_field(JsonCursor& in, int index, WorkspaceState& st) {
  switch (index) {
    case 0:
      return read_tabs(in, st.repository_tabs);
    case 1:
      return read_optional(in, st.active_repository_path, read_text);
    case 2:
      return read_text(in, st.workspace_tab);
    case 3:
      return read_text(in, st.preferred_repository_view);
    case 4:
      return read_flag(in, st.is_terminal_open);
    case 5:
      return read_flag(in, st.is_left_sidebar_collapsed);
    case 6:
      return read_u16(in, st.left_sidebar_width);
    case 7:
      return read_flag(in, st.is_right_sidebar_collapsed);
    case 8:
      return read_u16(in, st.right_sidebar_width);
    case 9:
      return read_tools(in, st.expanded_tools);
    case 10:
      return read_optional(in, st.theme_id, read_text);
    case 11:
      return read_optional(in, st.ui_zoom, read_u16);
    case 12:
      return read_optional(in, st.interface_font_id, read_text);
    case 13:
      return read_optional(in, st.mono_font_id, read_text);
    case 14:
      return read_text(in, st.merge_strategy);
    case 15:
      return read_u16(in, st.auto_fetch_interval_minutes);
    case 16:
      return read_flag(in, st.commit_and_push_by_default);
    case 17:
      return read_optional(in, st.terminal_shell_id, read_text);
    case 18:
      return read_flag(in, st.show_commit_references);
    default:
      return read_flag(in, st.compact_file_tree_paths);
  }
}

Result<WorkspaceState> read_state(std::string_view text, bool positions) {
  JsonCursor in(text, positions);
  WorkspaceState state;  // the defaulted fields already hold their defaults
  std::bitset<kKeys.size()> seen;
  Status s = in.read_object("struct WorkspaceState", [&](const std::string& key) -> Status {
    int index = key_index(key);
    if (index < 0) return in.skip_value();
    if (seen[index]) return in.fail(fmt::format("duplicate field `{}`", key));
    seen[index] = true;
    return read_field(in, index, state);
  });
  if (!s) return s.err();
  for (int index : kRequired)
    if (!seen[index]) return in.fail(fmt::format("missing field `{}`", kKeys[index]));
  Status end = in.finish();
  if (!end) return end.err();
  return state;
}

}  // namespace

Result<WorkspaceState> parse_workspace_state(std::string_view text) { return read_state(text, true); }

Result<WorkspaceState> decode_workspace_state_argument(std::string_view text) { return read_state(text, false); }

}  // namespace tw::workspace
