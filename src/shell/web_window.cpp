#include "shell/web_window.h"

#include "shell/asset_scheme.h"
#include "shell/bridge.h"
#include "shell/compositing.h"
#include "shell/desktop_app.h"

namespace tw {
namespace {

struct WindowData {
  DesktopApp* app;
  std::string label;
  gint64 last_recovery_us = 0;
};

// Pages stay on the asset scheme: navigations elsewhere and new windows are refused;
// external links go through the interface's own opener.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    if (uri == nullptr || !is_asset_uri(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

// A page whose web process died would stay blank: say so on stderr and load it
// again, unless it died again right after the last reload.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* w = static_cast<WindowData*>(data);
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "exceeded its memory limit"
                                                                         : "was ended";
  g_printerr("tarnwick: the page process of window \"%s\" %s\n", w->label.c_str(), why);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const gint64 now = g_get_monotonic_time();
  if (w->last_recovery_us != 0 && now - w->last_recovery_us < 10 * G_USEC_PER_SEC) return;
  w->last_recovery_us = now;
  webkit_web_view_reload(view);
}

// The close always goes ahead, once the page has finished its pending saves.
gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* w = static_cast<WindowData*>(data);
  w->app->close_after_saves(w->label);
  return TRUE;
}

// window.close() from the page, or a driver closing the window.
void on_view_close(WebKitWebView*, gpointer data) {
  auto* w = static_cast<WindowData*>(data);
  w->app->close_after_saves(w->label);
}

// alert() and confirm() from a page become native message and confirmation dialogs.
gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  GtkWidget* box = gtk_message_dialog_new(GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr, GTK_DIALOG_MODAL,
                                          confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                                          confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                          webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(box), "Tarnwick");
  webkit_script_dialog_ref(dialog);
  g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer p) {
                     auto* pending = static_cast<WebKitScriptDialog*>(p);
                     if (webkit_script_dialog_get_dialog_type(pending) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
                       webkit_script_dialog_confirm_set_confirmed(pending, response == GTK_RESPONSE_OK);
                     webkit_script_dialog_close(pending);
                     webkit_script_dialog_unref(pending);
                     gtk_widget_destroy(GTK_WIDGET(d));
                   }),
                   dialog);
  gtk_widget_show(box);
  return TRUE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto* w = static_cast<WindowData*>(data);
  w->app->on_destroyed(w->label);
}

void on_realize(GtkWidget* widget, gpointer data) {
  auto* config = static_cast<const WindowConfig*>(data);
  GdkWindow* gdk = gtk_widget_get_window(widget);
  if (gdk == nullptr) return;
  int functions = GDK_FUNC_MOVE;
  if (config->resizable) functions |= GDK_FUNC_RESIZE;
  if (config->maximizable) functions |= GDK_FUNC_MAXIMIZE;
  if (config->minimizable) functions |= GDK_FUNC_MINIMIZE;
  if (config->closable) functions |= GDK_FUNC_CLOSE;
  gdk_window_set_functions(gdk, static_cast<GdkWMFunction>(functions));
}

}  // namespace

WebWindow make_web_window(DesktopApp& app, WebKitWebContext* context, const WindowConfig& config,
                          WebKitWebView* related) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* gw = GTK_WINDOW(window);
  gtk_window_set_title(gw, config.title.c_str());
  gtk_window_set_default_size(gw, config.width, config.height);
  if (config.min_width > 0 || config.min_height > 0) {
    GdkGeometry geometry{};
    geometry.min_width = config.min_width;
    geometry.min_height = config.min_height;
    gtk_window_set_geometry_hints(gw, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  }
  gtk_window_set_resizable(gw, config.resizable);
  gtk_window_set_decorated(gw, config.decorations);
  gtk_window_set_deletable(gw, config.closable);
  gtk_window_set_skip_taskbar_hint(gw, config.skip_taskbar);
  gtk_window_set_skip_pager_hint(gw, config.skip_taskbar);
  gtk_window_set_accept_focus(gw, TRUE);
  gtk_window_set_focus_on_map(gw, config.focus);
  if (config.center) gtk_window_set_position(gw, GTK_WIN_POS_CENTER);
  if (!config.maximizable && !config.minimizable) gtk_window_set_type_hint(gw, GDK_WINDOW_TYPE_HINT_DIALOG);
  auto* kept = new WindowConfig(config);  // lives with the window
  g_object_set_data_full(G_OBJECT(window), "tw-config", kept, [](gpointer p) { delete static_cast<WindowConfig*>(p); });
  g_signal_connect(window, "realize", G_CALLBACK(on_realize), kept);

  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  install_bridge(app, manager, config.label);
  // A related view takes its web context, and whether automation drives it, from the view it is
  // related to: WebKit refuses the flag on such a view (with a critical warning).
  const gboolean automated = app.options().automation ? TRUE : FALSE;
  WebKitWebView* view = WEBKIT_WEB_VIEW(
      related != nullptr
          ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager", manager, nullptr)
          : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager,
                         "is-controlled-by-automation", automated, nullptr));
  g_object_unref(manager);

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_enable_webaudio(settings, TRUE);
  webkit_settings_set_enable_media(settings, TRUE);
  // Without a GPU the compositor runs on software OpenGL and costs more per frame than drawing
  // the page without it: scrolling a long list then misses frames.
  if (!compositing_enabled())
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  if (config.has_background) {
    GdkRGBA color{config.background[0] / 255.0, config.background[1] / 255.0, config.background[2] / 255.0,
                  config.background[3] / 255.0};
    webkit_web_view_set_background_color(view, &color);
    GtkCssProvider* css = gtk_css_provider_new();
    char rule[96];
    g_snprintf(rule, sizeof rule, "window { background-color: #%02x%02x%02x; }", config.background[0],
               config.background[1], config.background[2]);
    gtk_css_provider_load_from_data(css, rule, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
  }

  auto* data = new WindowData{&app, config.label};
  g_object_set_data_full(G_OBJECT(window), "tw-window", data, [](gpointer p) { delete static_cast<WindowData*>(p); });
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), data);
  g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), data);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), data);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), data);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show(GTK_WIDGET(view));
  if (config.visible) gtk_widget_show(window);
  return WebWindow{gw, view};
}

void load_page(WebKitWebView* view, const WindowConfig& config) {
  webkit_web_view_load_uri(view, asset_uri(config.page).c_str());
}

}  // namespace tw
