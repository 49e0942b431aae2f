#include "shell/automation.h"

#include "shell/desktop_app.h"

namespace tw {
namespace {

// The driver asks for a browsing context: it gets the main window's view.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto* app = static_cast<DesktopApp*>(data);
  WebKitWebView* view = app->web_view("main");
  if (view == nullptr) view = app->web_view("startup");
  return view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* app = static_cast<DesktopApp*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, app->config().product_name.c_str());
  webkit_application_info_set_version(info, 0, 1, 2);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), app);
}

}  // namespace

void enable_automation(DesktopApp& app, WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &app);
}

}  // namespace tw
