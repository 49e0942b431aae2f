#include "workspace/workspace_state.h"

#include <exception>

#include "core/json.h"

namespace tw::workspace {

WorkspaceState default_workspace_state() {
  WorkspaceState state;
  state.workspace_tab = "commits";
  state.left_sidebar_width = 208;
  state.right_sidebar_width = 360;
  state.expanded_tools = {{"branches", true}, {"remotes", true}, {"stashes", false}, {"tags", false}};
  return state;
}

Result<std::string> serialize_workspace_state(const WorkspaceState& state) {
  Json tabs = Json::array();
  for (const auto& tab : state.repository_tabs)
    tabs.push_back(Json{{"root", tab.root}, {"name", tab.name}, {"branch", tab.branch}});
  Json tools = Json::object();
  for (const auto& [key, expanded] : state.expanded_tools) tools[key] = expanded;
  Json out = Json::object();
  out["repositoryTabs"] = std::move(tabs);
  out["activeRepositoryPath"] = optional_json(state.active_repository_path);
  out["workspaceTab"] = state.workspace_tab;
  out["preferredRepositoryView"] = state.preferred_repository_view;
  out["isTerminalOpen"] = state.is_terminal_open;
  out["isLeftSidebarCollapsed"] = state.is_left_sidebar_collapsed;
  out["leftSidebarWidth"] = state.left_sidebar_width;
  out["isRightSidebarCollapsed"] = state.is_right_sidebar_collapsed;
  out["rightSidebarWidth"] = state.right_sidebar_width;
  out["expandedTools"] = std::move(tools);
  out["themeId"] = optional_json(state.theme_id);
  out["uiZoom"] = optional_json(state.ui_zoom);
  out["interfaceFontId"] = optional_json(state.interface_font_id);
  out["monoFontId"] = optional_json(state.mono_font_id);
  out["mergeStrategy"] = state.merge_strategy;
  out["autoFetchIntervalMinutes"] = state.auto_fetch_interval_minutes;
  out["commitAndPushByDefault"] = state.commit_and_push_by_default;
  out["terminalShellId"] = optional_json(state.terminal_shell_id);
  out["showCommitReferences"] = state.show_commit_references;
  out["compactFileTreePaths"] = state.compact_file_tree_paths;
  try {
    return out.dump();
  } catch (const std::exception& e) {
    return Err(ErrKind::Validation, e.what());
  }
}

}  // namespace tw::workspace
