/*
 * Answers the "plugin:" calls that pages make to the shell. run_facility splits a call's name into
 * a facility and an operation, then picks the helper for that pair. The helpers read their
 * arguments through string_arg and return a Result, which run_facility passes to done; dialogs are
 * the exception, since run_dialog receives done itself. Window queries and restart work on the
 * DesktopApp, while the opener and path helpers lean on the platform functions and GLib. A name
 * that matches no pair is answered with a NotFound error.
 */
#include "shell/facilities.h"

#include <unistd.h>

#include <string>
#include <string_view>

#include "platform/desktop_opener.h"
#include "platform/known_folders.h"
#include "platform/replace_executable.h"
#include "shell/desktop_app.h"
#include "shell/dialogs.h"
#include "shell/permissions.h"

namespace tw {
namespace {

// A missing key, a value that is not a string and arguments that are no object all give an empty
// string, so callers need only one test for bad input.
std::string string_arg(const Json& args, const char* key) {
  if (!args.is_object()) return {};
  auto it = args.find(key);
  return (it != args.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// Hands an address to the desktop's default handler.
Result<Json> launch_uri(const std::string& uri, const std::string& failure) {
  auto launched = platform::open_uri_with_default_handler(uri, "error desconocido");
  if (!launched) return Err(ErrKind::Other, failure + launched.error());
  return Json(nullptr);
}

Result<Json> open_url(const Json& args) {
  const std::string url = string_arg(args, "url");
  // The allow check has to come before the launch, because launch_uri passes on whatever it is
  // given.
  if (!opener_url_allowed(url)) return Err(ErrKind::Validation, "No se permite abrir la dirección «" + url + "».");
  return launch_uri(url, "No se pudo abrir la dirección: ");
}

Result<Json> reveal_item(const Json& args) {
  const std::string path = string_arg(args, "path");
  if (path.empty() || path[0] != '/') return Err(ErrKind::Validation, "La ruta no es absoluta.");
  gchar* folder = g_path_get_dirname(path.c_str());
  gchar* uri = g_filename_to_uri(folder, nullptr, nullptr);
  g_free(folder);
  if (uri == nullptr) return Err(ErrKind::Validation, "No se pudo mostrar el elemento: la ruta no es válida.");
  std::string address(uri);
  g_free(uri);
  return launch_uri(address, "No se pudo mostrar el elemento: ");
}

Result<Json> resolve_directory(const Json& args) {
  const std::string which = string_arg(args, "directory");
  // Starts out as the error for an unknown name; a name that matches below overwrites it with a
  // folder or with that lookup's own error.
  Result<std::string> path = Err(ErrKind::Validation, "Carpeta desconocida: «" + which + "».");
  if (which == "desktop") path = platform::desktop_folder();
  if (which == "home") {
    const char* home = g_get_home_dir();
    path = home ? Result<std::string>(std::string(home))
                : Result<std::string>(Err(ErrKind::NotFound, "Sin carpeta personal."));
  }
  if (which == "appLocalData") path = platform::local_app_data_folder();
  if (!path) return path.err();
  return Json(path.value());
}

Result<Json> window_query(DesktopApp& app, const std::string& label, const std::string& op) {
  // The window is looked up anew by its label on each call, and an unknown label ends here, before
  // GTK is given a null window.
  GtkWindow* window = app.gtk_window(label);
  if (window == nullptr) return Err(ErrKind::NotFound, "window not found");
  int a = 0, b = 0;
  if (op == "inner_size" || op == "outer_size") {
    gtk_window_get_size(window, &a, &b);
    return Json{{"width", a}, {"height", b}};
  }
  if (op == "inner_position" || op == "outer_position") {
    gtk_window_get_position(window, &a, &b);
    return Json{{"x", a}, {"y", b}};
  }
  if (op == "is_maximized") return Json(static_cast<bool>(gtk_window_is_maximized(window)));
  if (op == "is_visible") return Json(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(window))));
  if (op == "is_focused") return Json(static_cast<bool>(gtk_window_is_active(window)));
  if (op == "is_decorated") return Json(static_cast<bool>(gtk_window_get_decorated(window)));
  if (op == "is_resizable") return Json(static_cast<bool>(gtk_window_get_resizable(window)));
  if (op == "title") {
    // GTK returns null for a window without a title, and a string cannot be built from null.
    const char* title = gtk_window_get_title(window);
    return Json(title ? title : "");
  }
  if (op == "scale_factor") return Json(gtk_widget_get_scale_factor(GTK_WIDGET(window)));
  if (op == "internal_toggle_maximize") {
    if (gtk_window_is_maximized(window))
      gtk_window_unmaximize(window);
    else
      gtk_window_maximize(window);
    return Json(nullptr);
  }
  return Err(ErrKind::NotFound, "Command plugin:window|" + op + " not found");
}

Result<Json> restart(DesktopApp& app) {
  // The array borrows the strings held in the options, so these must stay untouched until execv.
  // The null at the end is how execv finds the end of the list.
  std::vector<char*> argv;
  for (const std::string& a : app.options().argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The program file's path, not /proc/self/exe: after an update replaced the file, that link
  // names the old, deleted one, and the restart would start the old version again.
  auto running = platform::running_executable();
  const std::string program = running ? running.value() : std::string("/proc/self/exe");
  // On success execv replaces the process and does not return, so the page gets no answer; the
  // error below is reached only when it failed.
  execv(program.c_str(), argv.data());
  return Err(ErrKind::Other, "No se pudo reiniciar Tarnwick.");
}

}  // namespace

// substr cuts at the end of a short name instead of throwing, so names under seven characters
// simply compare unequal.
bool is_facility_call(std::string_view name) { return name.substr(0, 7) == "plugin:"; }

void run_facility(DesktopApp& app, const std::string& label, const std::string& name, const Json& args,
                  std::function<void(Result<Json>)> done) {
  const auto bar = name.find('|');
  // Needs a name that passed is_facility_call, as substr throws when 7 is past the end. In
  // "plugin:window|title" the bar is at 13, giving 6 characters, "window", and the operation
  // "title". Without a bar the operation stays empty.
  const std::string facility = name.substr(7, bar == std::string::npos ? std::string::npos : bar - 7);
  const std::string op = bar == std::string::npos ? std::string() : name.substr(bar + 1);

  if (facility == "dialog") return run_dialog(app, label, op, args, std::move(done));
  if (facility == "opener" && op == "open_url") return done(open_url(args));
  if (facility == "opener" && op == "reveal_item_in_dir") return done(reveal_item(args));
  if (facility == "process" && op == "restart") return done(restart(app));
  // Nothing is registered or removed here; the page only gets a null answer so that its call
  // completes.
  if (facility == "event" && (op == "listen" || op == "unlisten")) return done(Json(nullptr));
  if (facility == "event" && (op == "emit" || op == "emit_to")) {
    const std::string event = string_arg(args, "event");
    if (event.empty()) return done(Err(ErrKind::Validation, "event name missing"));
    // An event without a payload is still sent, with null in its place.
    app.emit(event, args.is_object() && args.contains("payload") ? args["payload"] : Json(nullptr));
    return done(Json(nullptr));
  }
  if (facility == "path" && op == "resolve_directory") return done(resolve_directory(args));
  if (facility == "app" && op == "name") return done(Json(app.config().product_name));
  if (facility == "app" && op == "version") return done(Json(app.config().version));
  if (facility == "app" && op == "identifier") return done(Json(app.config().identifier));
  if (facility == "window") return done(window_query(app, label, op));
  done(Err(ErrKind::NotFound, "Command " + name + " not found"));
}

}  // namespace tw
