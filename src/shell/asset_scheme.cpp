#include "shell/asset_scheme.h"

#include <fmt/format.h>

#include <optional>

#include "app/app_config.h"
#include "command/app_paths.h"
#include "shell/desktop_app.h"
#include "shell/embedded_assets.h"
#include "shell/scoped_variable.h"

namespace tw {

std::string asset_uri(std::string_view path) { return fmt::format("{}://{}{}", kAssetScheme, kAssetHost, path); }

bool is_asset_uri(std::string_view uri) {
  const std::string prefix = fmt::format("{}://{}/", kAssetScheme, kAssetHost);
  return uri.substr(0, prefix.size()) == prefix;
}

namespace {

void fail(WebKitURISchemeRequest* request, const char* why) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<DesktopApp*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (uri == nullptr || !is_asset_uri(uri)) return fail(request, "unknown host");
  const char* path = webkit_uri_scheme_request_get_path(request);
  const EmbeddedAsset* asset = path ? find_asset(path) : nullptr;
  if (asset == nullptr) return fail(request, "asset not found");
  auto bytes = decompress_asset(*asset);
  if (!bytes) return fail(request, "asset damaged");

  auto* owned = new std::string(std::move(*bytes));
  const auto size = static_cast<gint64>(owned->size());
  GBytes* gbytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(gbytes);
  g_bytes_unref(gbytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  const std::string mime(asset->mime);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", app->config().csp.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

WebKitWebContext* create_web_context(DesktopApp& app) {
  std::string base = "/tmp/tarnwick-webview";
  if (auto dir = app_data_dir()) base = dir.value() + "/webview";
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", (base + "/data").c_str(), "base-cache-directory", (base + "/cache").c_str(), nullptr);
  // The page's process measures its own memory (a read of its whole memory map, tens of ms)
  // every poll interval, 30 s unless told, which a window at rest paid for again and again.
  // Its limit is still watched, every two minutes.
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(memory, kPageMemoryPollSeconds);
  // The engine's monitor of the system's memory, started with the context, would wake every
  // few seconds for the window's whole life to read /proc/meminfo a byte at a time; the page's
  // process watches its own memory instead. The engine reads the switch while the context is
  // made: set only then, no program we start inherits it. Whoever starts us may still decide.
  std::optional<ScopedVariable> no_monitor;
  if (g_getenv(kMemoryMonitorSwitch) == nullptr) no_monitor.emplace(kMemoryMonitorSwitch, "1");
  auto* context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, "memory-pressure-settings", memory, nullptr));
  no_monitor.reset();
  webkit_memory_pressure_settings_free(memory);
  g_object_unref(data);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  const std::string scheme(kAssetScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  return context;
}

}  // namespace tw
