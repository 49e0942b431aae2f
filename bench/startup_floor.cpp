// The floor for the start-up benchmark: one WebKitGTK window, the size of the start-up window,
// on a static page served by a scheme of the same name and kind as the application's asset
// scheme, drawn with the same compositing choice. It writes the same timing marks as the
// application (TARNWICK_STARTUP_TIMING) under the label "floor". Built and run by
// bench/startup.sh.
#include <webkit2/webkit2.h>

#include <cstring>

#include "shell/compositing.h"
#include "shell/paint_timing.h"

namespace {

constexpr const char* kPage = R"HTML(<!doctype html>
<html lang="es"><head><meta charset="UTF-8"><title>floor</title>
<style>html,body{margin:0;height:100%;background:#2e3440;color:#eceff4;font:16px sans-serif}
main{display:flex;height:100%;align-items:center;justify-content:center}</style></head>
<body><main><h1>Tarnwick</h1></main></body></html>)HTML";

void serve(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, static_cast<gssize>(std::strlen(kPage)), nullptr);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(std::strlen(kPage)));
  webkit_uri_scheme_response_set_content_type(response, "text/html");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", "text/html");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context, "tarnwick", serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "tarnwick");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "tarnwick");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 360, 220);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  if (!tw::compositing_enabled())
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  tw::watch_first_paint(view, "floor");
  webkit_web_view_load_uri(view, "tarnwick://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
