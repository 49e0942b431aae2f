// The interface's workspace as one record: open tabs, active repository, views, layout and
// preferences. The backend stores it and answers it; it never interprets the values.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tw::workspace {

struct WorkspaceRepositoryTab {
  std::string root;
  std::string name;
  std::string branch;
  bool operator==(const WorkspaceRepositoryTab&) const = default;
};

struct WorkspaceState {
  std::vector<WorkspaceRepositoryTab> repository_tabs;
  std::optional<std::string> active_repository_path;
  std::string workspace_tab;
  std::string preferred_repository_view = "commits";
  bool is_terminal_open = false;
  bool is_left_sidebar_collapsed = false;
  std::uint16_t left_sidebar_width = 0;
  bool is_right_sidebar_collapsed = false;
  std::uint16_t right_sidebar_width = 0;
  std::map<std::string, bool> expanded_tools;
  std::optional<std::string> theme_id;
  std::optional<std::uint16_t> ui_zoom;
  std::optional<std::string> interface_font_id;
  std::optional<std::string> mono_font_id;
  std::string merge_strategy = "automatic";
  std::uint16_t auto_fetch_interval_minutes = 0;
  bool commit_and_push_by_default = false;
  std::optional<std::string> terminal_shell_id;
  bool show_commit_references = true;
  bool compact_file_tree_paths = false;
  bool operator==(const WorkspaceState&) const = default;
};

// What is answered when nothing is stored.
WorkspaceState default_workspace_state();

// Compact JSON, the twenty keys in record order. Fails only on text that is not UTF-8.
Result<std::string> serialize_workspace_state(const WorkspaceState& state);

// A stored text; the error describes the first fault and where it is.
Result<WorkspaceState> parse_workspace_state(std::string_view text);

// The same rules for a record that arrives as a command argument (no positions).
Result<WorkspaceState> decode_workspace_state_argument(std::string_view text);

}  // namespace tw::workspace
