#include "shell/permissions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "shell/link_allow_list.h"

namespace tw {
namespace {

constexpr bool M = true;  // main only
#define BOTH(op) \
  { op, true, true }
#define MAIN(op) \
  { op, M, false }

constexpr FacilityGrant kGrants[] = {
    // dialogs, opener, process and updater: the main window only
    MAIN("plugin:dialog|message"),
    MAIN("plugin:dialog|open"),
    MAIN("plugin:dialog|save"),
    MAIN("plugin:opener|open_url"),
    MAIN("plugin:opener|reveal_item_in_dir"),
    MAIN("plugin:process|restart"),
    MAIN("plugin:updater|check"),
    MAIN("plugin:updater|download"),
    MAIN("plugin:updater|install"),
    MAIN("plugin:updater|download_and_install"),
    // application
    BOTH("plugin:app|name"),
    BOTH("plugin:app|version"),
    BOTH("plugin:app|identifier"),
    BOTH("plugin:app|bundle_type"),
    BOTH("plugin:app|shell_version"),
    BOTH("plugin:app|register_listener"),
    BOTH("plugin:app|remove_listener"),
    BOTH("plugin:app|supports_multiple_windows"),
    // events
    BOTH("plugin:event|emit"),
    BOTH("plugin:event|emit_to"),
    BOTH("plugin:event|listen"),
    BOTH("plugin:event|unlisten"),
    // images
    BOTH("plugin:image|from_bytes"),
    BOTH("plugin:image|from_path"),
    BOTH("plugin:image|new"),
    BOTH("plugin:image|rgba"),
    BOTH("plugin:image|size"),
    // menus
    BOTH("plugin:menu|new"),
    BOTH("plugin:menu|append"),
    BOTH("plugin:menu|prepend"),
    BOTH("plugin:menu|insert"),
    BOTH("plugin:menu|remove"),
    BOTH("plugin:menu|remove_at"),
    BOTH("plugin:menu|items"),
    BOTH("plugin:menu|get"),
    BOTH("plugin:menu|popup"),
    BOTH("plugin:menu|create_default"),
    BOTH("plugin:menu|set_as_app_menu"),
    BOTH("plugin:menu|set_as_window_menu"),
    BOTH("plugin:menu|set_as_help_menu_for_nsapp"),
    BOTH("plugin:menu|set_as_windows_menu_for_nsapp"),
    BOTH("plugin:menu|text"),
    BOTH("plugin:menu|set_text"),
    BOTH("plugin:menu|is_enabled"),
    BOTH("plugin:menu|set_enabled"),
    BOTH("plugin:menu|set_accelerator"),
    BOTH("plugin:menu|is_checked"),
    BOTH("plugin:menu|set_checked"),
    BOTH("plugin:menu|set_icon"),
    // paths
    BOTH("plugin:path|basename"),
    BOTH("plugin:path|dirname"),
    BOTH("plugin:path|extname"),
    BOTH("plugin:path|is_absolute"),
    BOTH("plugin:path|join"),
    BOTH("plugin:path|normalize"),
    BOTH("plugin:path|resolve"),
    BOTH("plugin:path|resolve_directory"),
    // resources
    BOTH("plugin:resources|close"),
    // tray
    BOTH("plugin:tray|new"),
    BOTH("plugin:tray|get_by_id"),
    BOTH("plugin:tray|remove_by_id"),
    BOTH("plugin:tray|set_icon"),
    BOTH("plugin:tray|set_menu"),
    BOTH("plugin:tray|set_tooltip"),
    BOTH("plugin:tray|set_title"),
    BOTH("plugin:tray|set_visible"),
    BOTH("plugin:tray|set_temp_dir_path"),
    BOTH("plugin:tray|set_icon_as_template"),
    BOTH("plugin:tray|set_icon_with_as_template"),
    BOTH("plugin:tray|set_show_menu_on_left_click"),
    // web views
    BOTH("plugin:webview|get_all_webviews"),
    BOTH("plugin:webview|webview_position"),
    BOTH("plugin:webview|webview_size"),
    BOTH("plugin:webview|internal_toggle_devtools"),
    // windows: queries and toggling maximization
    BOTH("plugin:window|get_all_windows"),
    BOTH("plugin:window|scale_factor"),
    BOTH("plugin:window|inner_position"),
    BOTH("plugin:window|outer_position"),
    BOTH("plugin:window|inner_size"),
    BOTH("plugin:window|outer_size"),
    BOTH("plugin:window|is_fullscreen"),
    BOTH("plugin:window|is_minimized"),
    BOTH("plugin:window|is_maximized"),
    BOTH("plugin:window|is_focused"),
    BOTH("plugin:window|is_decorated"),
    BOTH("plugin:window|is_resizable"),
    BOTH("plugin:window|is_maximizable"),
    BOTH("plugin:window|is_minimizable"),
    BOTH("plugin:window|is_closable"),
    BOTH("plugin:window|is_visible"),
    BOTH("plugin:window|is_enabled"),
    BOTH("plugin:window|is_always_on_top"),
    BOTH("plugin:window|title"),
    BOTH("plugin:window|current_monitor"),
    BOTH("plugin:window|primary_monitor"),
    BOTH("plugin:window|monitor_from_point"),
    BOTH("plugin:window|available_monitors"),
    BOTH("plugin:window|cursor_position"),
    BOTH("plugin:window|theme"),
    BOTH("plugin:window|internal_toggle_maximize"),
    BOTH("plugin:window|platform_handle"),
    BOTH("plugin:window|platform_identity"),
};
#undef BOTH
#undef MAIN

}  // namespace

std::span<const FacilityGrant> facility_grants() { return kGrants; }

bool facility_allowed(std::string_view operation, std::string_view label, bool own_content) {
  if (!own_content) return false;
  for (const FacilityGrant& grant : kGrants) {
    if (grant.operation != operation) continue;
    return (grant.main && label == "main") || (grant.startup && label == "startup");
  }
  return false;
}

std::string not_allowed_text(std::string_view operation) {
  return fmt::format("Command {} not allowed by ACL", operation);
}

bool opener_url_allowed(std::string_view url) { return is_allowed_external_url(url); }

}  // namespace tw
