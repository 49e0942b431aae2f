#include <gio/gio.h>
#include <unistd.h>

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

void start_own_session(gpointer) { ::setsid(); }

}  // namespace

Status open_with_default_handler(const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) return Err(ErrKind::Validation, "la ruta no es válida");
  GError* error = nullptr;
  const gboolean launched = g_app_info_launch_default_for_uri(uri, nullptr, &error);
  g_free(uri);
  if (!launched) return take_error(error, "no hay una aplicación para abrirla");
  return ok_status();
}

Status open_with_program(const std::string& program, const std::string& path) {
  gchar* argv[] = {const_cast<gchar*>(program.c_str()), const_cast<gchar*>(path.c_str()), nullptr};
  const auto flags =
      static_cast<GSpawnFlags>(G_SPAWN_STDIN_FROM_DEV_NULL | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
  GError* error = nullptr;
  // Without G_SPAWN_DO_NOT_REAP_CHILD the program is started through an intermediate child,
  // so it is never left as a zombie of this process.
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
