// A system prompter on the tests' private bus that takes every prompt the keyring begins and
// never shows it: an unlock then waits as it does on a desktop where nobody types the
// password. Owning the prompter's name, it also keeps the real prompter from starting. When it
// closes, the keyring dismisses the prompt and the unlock fails.
#pragma once

#include <gio/gio.h>

#include <atomic>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace tw::credtest {

class SilentPrompter {
 public:
  SilentPrompter() = default;
  SilentPrompter(const SilentPrompter&) = delete;
  SilentPrompter& operator=(const SilentPrompter&) = delete;
  ~SilentPrompter() { close(); }

  // Why it cannot serve, or none once it owns the prompter's name.
  std::optional<std::string> start() {
    std::promise<std::optional<std::string>> ready;
    auto started = ready.get_future();
    thread_ = std::thread([this, &ready] { serve(ready); });
    auto reason = started.get();
    if (reason) close();
    return reason;
  }

  // Whether the keyring has begun a prompt.
  bool prompted() const { return prompted_.load(); }

  void close() {
    if (!thread_.joinable()) return;
    // Quit from inside the loop: a quit that came before the loop ran would be lost.
    if (loop_ != nullptr)
      g_main_context_invoke(
          context_,
          [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
          },
          loop_);
    thread_.join();
    if (loop_ != nullptr) g_main_loop_unref(loop_);
    loop_ = nullptr;
    context_ = nullptr;
  }

 private:
  static constexpr const char* kName = "org.gnome.keyring.SystemPrompter";
  static constexpr const char* kPath = "/org/gnome/keyring/Prompter";
  static constexpr const char* kInterface =
      "<node><interface name='org.gnome.keyring.internal.Prompter'>"
      "<method name='BeginPrompting'><arg type='o' direction='in'/></method>"
      "<method name='PerformPrompt'><arg type='o' direction='in'/><arg type='s' direction='in'/>"
      "<arg type='a{sv}' direction='in'/><arg type='s' direction='in'/></method>"
      "<method name='StopPrompting'><arg type='o' direction='in'/></method>"
      "</interface></node>";

  // Every call is taken; the prompt it begins is never made ready, so nothing is asked.
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                      GDBusMethodInvocation* invocation, gpointer self) {
    if (g_strcmp0(method, "BeginPrompting") == 0) static_cast<SilentPrompter*>(self)->prompted_.store(true);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  void serve(std::promise<std::optional<std::string>>& ready) {
    GMainContext* context = g_main_context_new();
    context_ = context;
    g_main_context_push_thread_default(context);
    GDBusConnection* bus = nullptr;
    GDBusNodeInfo* node = nullptr;
    guint object = 0;
    std::optional<std::string> reason;
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (address != nullptr)
      bus = g_dbus_connection_new_for_address_sync(
          address,
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, &error);
    g_free(address);
    if (bus == nullptr) {
      reason = std::string("no session bus: ") + (error != nullptr ? error->message : "");
    } else {
      node = g_dbus_node_info_new_for_xml(kInterface, nullptr);
      static const GDBusInterfaceVTable vtable{&SilentPrompter::on_call, nullptr, nullptr, {}};
      object = g_dbus_connection_register_object(bus, kPath, node->interfaces[0], &vtable, this, nullptr, nullptr);
      // DBUS_NAME_FLAG_DO_NOT_QUEUE; 1 is DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER.
      GVariant* owned = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", kName, 4U), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 60000, nullptr, nullptr);
      guint32 answer = 0;
      if (owned != nullptr) {
        g_variant_get(owned, "(u)", &answer);
        g_variant_unref(owned);
      }
      if (object == 0 || answer != 1) reason = "the prompter's name is taken on this bus";
    }
    if (error != nullptr) g_error_free(error);
    if (!reason) loop_ = g_main_loop_new(context, FALSE);
    ready.set_value(reason);
    if (loop_ != nullptr) g_main_loop_run(loop_);

    if (object != 0) g_dbus_connection_unregister_object(bus, object);
    if (bus != nullptr) {
      (void)g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    if (node != nullptr) g_dbus_node_info_unref(node);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  std::thread thread_;
  // Set before start() returns, read by close().
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::atomic<bool> prompted_{false};
};

}  // namespace tw::credtest
