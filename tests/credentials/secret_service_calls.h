// Watches the tests' private bus as a monitor and counts, per process, the calls made to the
// Secret Service: a test can then act at the moment another process has made its n-th call
// (which it sees as the call goes to the keyring), whatever the speed of either.
#pragma once

#include <gio/gio.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tw::credtest {

class SecretServiceCalls {
 public:
  SecretServiceCalls() = default;
  SecretServiceCalls(const SecretServiceCalls&) = delete;
  SecretServiceCalls& operator=(const SecretServiceCalls&) = delete;
  ~SecretServiceCalls() {
    if (monitor_ != nullptr) {
      // Closed first: the close runs on the bus's one worker thread, after any filter call
      // of this connection under way there, and no message of it is read afterwards.
      (void)g_dbus_connection_close_sync(monitor_, nullptr, nullptr);
      if (filter_ != 0) g_dbus_connection_remove_filter(monitor_, filter_);
      g_object_unref(monitor_);
    }
    if (bus_ != nullptr) g_object_unref(bus_);
  }

  // Why the bus cannot be watched, or none once it is.
  std::optional<std::string> start() {
    GError* error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    gchar* address = bus_ == nullptr ? nullptr : g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (address != nullptr)
      monitor_ = g_dbus_connection_new_for_address_sync(
          address,
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, &error);
    g_free(address);
    if (monitor_ == nullptr) return failed("no session bus", error);
    // A client may address the service by its name or by the connection that owns it.
    GVariant* owner = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
        g_variant_new("(s)", kService), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 60000, nullptr, &error);
    if (owner == nullptr) return failed("no Secret Service on the bus", error);
    const gchar* owner_name = nullptr;
    g_variant_get(owner, "(&s)", &owner_name);
    owner_ = owner_name;
    g_variant_unref(owner);
    filter_ = g_dbus_connection_add_filter(monitor_, &SecretServiceCalls::seen, this, nullptr);
    const std::string by_name = std::string("type='method_call',destination='") + kService + "'";
    const std::string by_owner = "type='method_call',destination='" + owner_ + "'";
    const gchar* rules[] = {by_name.c_str(), by_owner.c_str(), nullptr};
    GVariant* became = g_dbus_connection_call_sync(
        monitor_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring", "BecomeMonitor",
        g_variant_new("(^asu)", rules, 0U), nullptr, G_DBUS_CALL_FLAGS_NONE, 60000, nullptr, &error);
    if (became == nullptr) return failed("the bus refused a monitor", error);
    g_variant_unref(became);
    return std::nullopt;
  }

  // How many calls have been seen so far, to count from.
  std::size_t seen_so_far() {
    std::lock_guard guard(lock_);
    return senders_.size();
  }

  // Waits until the process `pid` has made `count` calls to the Secret Service since `from`
  // calls were seen, woken by each call as it is seen; false once `given_up` holds first (the
  // process has ended, say) or after a generous bound.
  template <class GivenUp>
  bool wait_for_calls(pid_t pid, std::size_t from, int count, GivenUp given_up) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::unique_lock guard(lock_);
    int made = 0;
    for (std::size_t next = from;;) {
      while (next < senders_.size()) {
        const std::string sender = senders_[next++];
        guard.unlock();
        if (process_of(sender) == pid) ++made;
        guard.lock();
      }
      if (made >= count) return true;
      if (given_up() || std::chrono::steady_clock::now() > deadline) return false;
      added_.wait_for(guard, std::chrono::milliseconds(2));
    }
  }

 private:
  static std::optional<std::string> failed(const char* what, GError* error) {
    std::string reason = what;
    if (error != nullptr) {
      reason += std::string(": ") + error->message;
      g_error_free(error);
    }
    return reason;
  }

  // Runs on the bus's worker thread for every message the monitor receives, and drops the
  // calls it sees: a monitor never answers them. The answer to its own call goes on.
  static GDBusMessage* seen(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer self) {
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) return message;
    auto* calls = static_cast<SecretServiceCalls*>(self);
    const char* destination = g_dbus_message_get_destination(message);
    if (destination != nullptr && (calls->owner_ == destination || g_strcmp0(destination, kService) == 0)) {
      const char* sender = g_dbus_message_get_sender(message);
      {
        std::lock_guard guard(calls->lock_);
        calls->senders_.emplace_back(sender != nullptr ? sender : "");
      }
      calls->added_.notify_all();
    }
    g_object_unref(message);
    return nullptr;
  }

  // The process behind a connection of the bus, asked once; -1 when it is gone or unknown.
  pid_t process_of(const std::string& sender) {
    if (auto known = processes_.find(sender); known != processes_.end()) return known->second;
    pid_t pid = -1;
    GVariant* answer =
        sender.empty()
            ? nullptr
            : g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                          "GetConnectionUnixProcessID", g_variant_new("(s)", sender.c_str()),
                                          G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 60000, nullptr, nullptr);
    if (answer != nullptr) {
      guint32 value = 0;
      g_variant_get(answer, "(u)", &value);
      g_variant_unref(answer);
      pid = static_cast<pid_t>(value);
    }
    processes_[sender] = pid;
    return pid;
  }

  static constexpr const char* kService = "org.freedesktop.secrets";

  GDBusConnection* bus_ = nullptr;
  std::string owner_;  // the connection that owns kService, set before the monitor starts
  GDBusConnection* monitor_ = nullptr;
  guint filter_ = 0;
  std::mutex lock_;
  std::condition_variable added_;
  std::vector<std::string> senders_;        // of each call seen, in order; under lock_
  std::map<std::string, pid_t> processes_;  // read and written by the waiting thread only
};

}  // namespace tw::credtest
