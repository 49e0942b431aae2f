// A keyring collection of the tests' own, made the default collection for one test so every
// sign-in saved meanwhile lands in it, then locked and unlocked on demand with its own
// password (the session's login password stays unknown to the tests). Nothing can prompt:
// the bus starts prompters without a display, and the tests skip while a prompter runs.
// restore() unlocks, deletes the collection and gives the default alias back, so the shared
// test keyring is as before whatever the test did.
#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace tw::credtest {

class LockedCollection {
 public:
  LockedCollection() = default;
  LockedCollection(const LockedCollection&) = delete;
  LockedCollection& operator=(const LockedCollection&) = delete;
  ~LockedCollection() { restore(); }

  // Why the collection cannot be used here, or none once it is the default collection.
  std::optional<std::string> create() {
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus_ == nullptr) return "no session bus";
    GVariant* owned =
        call(kBus, kBusPath, kBusInterface, "NameHasOwner", g_variant_new("(s)", "org.gnome.keyring.SystemPrompter"));
    const bool prompter = owned != nullptr && variant_bool(owned);
    if (prompter) return "an unlock prompter runs on this bus; a locked keyring could show it";
    // Prompters started from now on find no display and fail at once, so an unlock
    // request is dismissed instead of waiting for someone to type.
    GVariantBuilder environment;
    g_variant_builder_init(&environment, G_VARIANT_TYPE("a{ss}"));
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) g_variant_builder_add(&environment, "{ss}", name, "");
    g_variant_builder_add(&environment, "{ss}", "GDK_BACKEND", "x11");
    if (!done(
            call(kBus, kBusPath, kBusInterface, "UpdateActivationEnvironment", g_variant_new("(a{ss})", &environment))))
      return "the bus refused the activation environment";

    GVariant* session =
        call(kSecrets, kSecretsPath, kService, "OpenSession", g_variant_new("(sv)", "plain", g_variant_new_string("")));
    if (session == nullptr) return "no Secret Service session";
    session_ = object_path_at(session, 1);

    GVariant* alias = call(kSecrets, kSecretsPath, kService, "ReadAlias", g_variant_new("(s)", "default"));
    if (alias == nullptr) return "no default collection";
    previous_default_ = object_path_at(alias, 0);

    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "org.freedesktop.Secret.Collection.Label",
                          g_variant_new_string("Tarnwick tests (locked)"));
    GVariant* created = call(kSecrets, kSecretsPath, kGuiltRidden, "CreateWithMasterPassword",
                             g_variant_new("(a{sv}@(oayays))", &properties, master_secret()));
    if (created == nullptr) return "the test collection could not be created";
    path_ = object_path_at(created, 0);
    if (!done(call(kSecrets, kSecretsPath, kService, "SetAlias", g_variant_new("(so)", "default", path_.c_str()))))
      return "the test collection could not be made the default";
    return std::nullopt;
  }

  bool lock() {
    GVariantBuilder paths;
    g_variant_builder_init(&paths, G_VARIANT_TYPE("ao"));
    g_variant_builder_add(&paths, "o", path_.c_str());
    return done(call(kSecrets, kSecretsPath, kService, "Lock", g_variant_new("(ao)", &paths)));
  }

  bool unlock() {
    return done(call(kSecrets, kSecretsPath, kGuiltRidden, "UnlockWithMasterPassword",
                     g_variant_new("(o@(oayays))", path_.c_str(), master_secret())));
  }

  void restore() {
    if (bus_ == nullptr) return;
    if (!previous_default_.empty() && previous_default_ != "/")
      (void)done(call(kSecrets, kSecretsPath, kService, "SetAlias",
                      g_variant_new("(so)", "default", previous_default_.c_str())));
    if (!path_.empty()) {
      (void)unlock();
      (void)done(call(kSecrets, path_.c_str(), "org.freedesktop.Secret.Collection", "Delete", nullptr));
    }
    path_.clear();
    previous_default_.clear();
    g_object_unref(bus_);
    bus_ = nullptr;
  }

 private:
  static constexpr const char* kBus = "org.freedesktop.DBus";
  static constexpr const char* kBusPath = "/org/freedesktop/DBus";
  static constexpr const char* kBusInterface = "org.freedesktop.DBus";
  static constexpr const char* kSecrets = "org.freedesktop.secrets";
  static constexpr const char* kSecretsPath = "/org/freedesktop/secrets";
  static constexpr const char* kService = "org.freedesktop.Secret.Service";
  static constexpr const char* kGuiltRidden = "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface";
  static constexpr const char* kPassword = "tarnwick-locked-collection";

  // The reply, or null on failure; bounded by a generous D-Bus timeout.
  GVariant* call(const char* destination, const char* path, const char* interface, const char* method,
                 GVariant* parameters) const {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus_, destination, path, interface, method, parameters, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 60000, nullptr, &error);
    if (error != nullptr) {
      ADD_FAILURE() << method << ": " << error->message;
      g_error_free(error);
    }
    return reply;
  }
  static bool done(GVariant* reply) {
    if (reply == nullptr) return false;
    g_variant_unref(reply);
    return true;
  }
  static bool variant_bool(GVariant* reply) {
    gboolean value = FALSE;
    g_variant_get(reply, "(b)", &value);
    g_variant_unref(reply);
    return value != FALSE;
  }
  static std::string object_path_at(GVariant* reply, gsize index) {
    GVariant* child = g_variant_get_child_value(reply, index);
    std::string path = g_variant_get_string(child, nullptr);
    g_variant_unref(child);
    g_variant_unref(reply);
    return path;
  }
  // The collection's password as a Secret Service secret of the plain session.
  GVariant* master_secret() const {
    const std::string password = kPassword;
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password.data(), password.size(), sizeof(char));
    GVariant* parameters = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, nullptr, 0, sizeof(char));
    return g_variant_new("(o@ay@ays)", session_.c_str(), parameters, bytes, "text/plain");
  }

  GDBusConnection* bus_ = nullptr;
  std::string session_;
  std::string previous_default_;
  std::string path_;
};

// Runs `work` on a thread of its own and answers its result; a call still blocked after a
// generous bound (a prompt nobody can answer) ends the test program instead of hanging it,
// after `give_up` put the keyring back.
template <class Work, class GiveUp>
auto within_bound(Work work, GiveUp give_up) -> decltype(work()) {
  using Value = decltype(work());
  auto task = std::make_shared<std::packaged_task<Value()>>(std::move(work));
  std::future<Value> result = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  if (result.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
    give_up();
    ADD_FAILURE() << "a call on the locked keyring never returned";
    std::_Exit(1);
  }
  return result.get();
}

}  // namespace tw::credtest
