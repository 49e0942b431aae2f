#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <unistd.h>

#include "platform/child_signals.h"
#include "platform/desktop_opener.h"

namespace tw::platform {
namespace {

// The desktop's failure in its own words; the fallback (no error told) means nothing was found
// to do it, as does a missing file or program.
Err take_error(GError* error, const char* fallback) {
  std::string text = error != nullptr && error->message != nullptr ? error->message : fallback;
  const bool missing = error == nullptr || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND) ||
                       g_error_matches(error, G_SPAWN_ERROR, G_SPAWN_ERROR_NOENT);
  if (error != nullptr) g_error_free(error);
  return Err(missing ? ErrKind::NotFound : ErrKind::Other, std::move(text));
}

// A program the desktop starts for us leads a session of its own, with every signal at its
// default. GLib starts it through an intermediate child that ends at once, so it is adopted by
// this process (adopted_orphans.h), and outside this process's group it is reaped once it ends.
void start_own_session(gpointer) {
  ::setsid();
  reset_signals_in_child();
}

// The application the desktop opens `uri` with: the one of its scheme, else the one of the
// file's type.
GAppInfo* default_handler(const char* uri) {
  gchar* scheme = g_uri_parse_scheme(uri);
  GAppInfo* handler = nullptr;
  if (scheme != nullptr && *scheme != '\0') handler = g_app_info_get_default_for_uri_scheme(scheme);
  g_free(scheme);
  if (handler != nullptr) return handler;
  GFile* file = g_file_new_for_uri(uri);
  handler = g_file_query_default_handler(file, nullptr, nullptr);
  g_object_unref(file);
  return handler;
}

}  // namespace

Status open_uri_with_default_handler(const std::string& uri, const char* none_found) {
  GError* error = nullptr;
  gboolean launched = FALSE;
  GAppInfo* handler = default_handler(uri.c_str());
  if (handler != nullptr && G_IS_DESKTOP_APP_INFO(handler)) {
    // Started here, the application gets the signals as every child does, and a session of its own.
    GList uris{const_cast<gchar*>(uri.c_str()), nullptr, nullptr};
    launched =
        g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(handler), &uris, nullptr, G_SPAWN_SEARCH_PATH,
                                                  &start_own_session, nullptr, nullptr, nullptr, &error);
  } else {
    launched = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
  }
  if (handler != nullptr) g_object_unref(handler);
  if (!launched) return take_error(error, none_found);
  return ok_status();
}

Status open_with_default_handler(const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) return Err(ErrKind::Validation, "la ruta no es válida");
  const std::string address(uri);
  g_free(uri);
  return open_uri_with_default_handler(address, "no hay una aplicación para abrirla");
}

Status open_with_program(const std::string& program, const std::string& path) {
  gchar* argv[] = {const_cast<gchar*>(program.c_str()), const_cast<gchar*>(path.c_str()), nullptr};
  const auto flags =
      static_cast<GSpawnFlags>(G_SPAWN_STDIN_FROM_DEV_NULL | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
  GError* error = nullptr;
  // Without G_SPAWN_DO_NOT_REAP_CHILD the program is started through an intermediate child that
  // GLib waits for; the program itself is reaped by whoever adopts it.
  if (!g_spawn_async(nullptr, argv, nullptr, flags, &start_own_session, nullptr, nullptr, &error))
    return take_error(error, "no se pudo iniciar el programa");
  return ok_status();
}

Status reveal_in_file_manager(const std::string& path) {
  GError* error = nullptr;
  if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error)) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (uri != nullptr) {
      const gchar* uris[] = {uri, nullptr};
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
          "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
      g_free(uri);
      if (reply != nullptr) {
        g_variant_unref(reply);
        g_object_unref(bus);
        return ok_status();
      }
    }
    g_object_unref(bus);
  }
  if (error != nullptr) g_error_free(error);
  // No file manager answers on the bus: open the item's folder without a selection.
  gchar* folder = g_path_get_dirname(path.c_str());
  std::string parent(folder);
  g_free(folder);
  return open_with_default_handler(parent);
}

}  // namespace tw::platform
