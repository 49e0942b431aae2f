#include "shell/single_instance.h"

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "command/app_paths.h"
#include "platform/local_files.h"

namespace tw {
namespace {

// The longest a start waits for the running instance to answer.
constexpr int kAnswerBoundMs = 10000;
// Registrations tried when the running instance goes away in the middle of one.
constexpr int kAttempts = 3;

// Cancels a registration that the running instance does not answer within the bound.
class Watchdog {
 public:
  explicit Watchdog(GCancellable* cancellable)
      : thread_([this, cancellable] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!ended_.wait_for(lock, std::chrono::milliseconds(kAnswerBoundMs), [this] { return done_; }))
            g_cancellable_cancel(cancellable);
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

// The unique bus name that owns `name` now, empty when none does.
std::string owner_of(GDBusConnection* bus, const std::string& name) {
  GVariant* reply =
      g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "GetNameOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(s)"),
                                  G_DBUS_CALL_FLAGS_NONE, kAnswerBoundMs, nullptr, nullptr);
  if (reply == nullptr) return {};
  const gchar* owner = nullptr;
  g_variant_get(reply, "(&s)", &owner);
  std::string out = owner;
  g_variant_unref(reply);
  return out;
}

// Asks the running instance to present its window. True once it answered and still owns the
// name: one that gave the name up while closing presented nothing.
bool hand_over(GApplication* app) {
  GDBusConnection* bus = g_application_get_dbus_connection(app);
  const gchar* path = g_application_get_dbus_object_path(app);
  const std::string id = g_application_get_application_id(app);
  if (bus == nullptr || path == nullptr) return false;
  const std::string owner = owner_of(bus, id);
  if (owner.empty()) return false;
  GVariantBuilder platform_data;
  g_variant_builder_init(&platform_data, G_VARIANT_TYPE_VARDICT);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, owner.c_str(), path, "org.freedesktop.Application", "Activate",
                                                g_variant_new("(a{sv})", &platform_data), nullptr,
                                                G_DBUS_CALL_FLAGS_NO_AUTO_START, kAnswerBoundMs, nullptr, &error);
  if (reply == nullptr) {
    std::fprintf(stderr, "tarnwick: the running window did not answer: %s\n", error->message);
    g_error_free(error);
    return false;
  }
  g_variant_unref(reply);
  return owner_of(bus, id) == owner;
}

// The folder's device and inode, or its resolved path while it does not exist.
std::string folder_identity(const std::string& folder) {
  struct stat info {};
  if (!folder.empty() && ::stat(folder.c_str(), &info) == 0)
    return "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, error), error);
  if (error) resolved = std::filesystem::path(folder).lexically_normal();
  std::string text = resolved.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return "path " + text;
}

// Takes the data folder's lock for a start that is about to run its window; Elsewhere when
// another process holds it. A lock that cannot be made keeps nobody from running.
Instance hold_folder(Instance instance, const std::string& data_folder, bool automation) {
  auto lock = platform::FileLock::try_acquire(data_folder + "/instance");
  if (!lock) {
    std::fprintf(stderr, "tarnwick: the data folder's lock could not be taken: %s\n", lock.error().c_str());
    return instance;
  }
  if (!lock.value() && !automation) {
    if (instance.app != nullptr) g_object_unref(instance.app);
    return Instance{InstanceRole::Elsewhere, nullptr, nullptr};
  }
  instance.folder_lock = std::make_shared<std::optional<platform::FileLock>>(std::move(lock).value());
  return instance;
}

}  // namespace

std::string instance_id(const std::string& data_folder) {
  const std::string identity = folder_identity(data_folder);
  gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, identity.c_str(), -1);
  std::string id = std::string(kAppIdentifier) + ".Data" + std::string(digest, 32);
  g_free(digest);
  return id;
}

Instance claim_instance(const std::string& data_folder, bool automation) {
  // Made first, so every start names the folder by its inode.
  (void)platform::ensure_private_folder(data_folder);
  const std::string id = instance_id(data_folder);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    GApplication* app = g_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
    GCancellable* cancellable = g_cancellable_new();
    GError* error = nullptr;
    gboolean registered = FALSE;
    {
      Watchdog watchdog(cancellable);
      registered = g_application_register(app, cancellable, &error);
    }
    const bool unanswered = g_cancellable_is_cancelled(cancellable);
    g_object_unref(cancellable);
    if (!registered) {
      // The running instance ended during the registration (try again), or does not answer.
      std::fprintf(stderr, "tarnwick: could not reach the running window: %s\n", error->message);
      g_error_free(error);
      g_object_unref(app);
      if (unanswered) break;
      continue;
    }
    if (!g_application_get_is_remote(app))
      return hold_folder(Instance{InstanceRole::Primary, app}, data_folder, automation);
    const bool handed = !automation && hand_over(app);
    g_object_unref(app);
    if (handed) return Instance{InstanceRole::HandedOver, nullptr};
    if (automation) break;
  }
  return hold_folder(Instance{}, data_folder, automation);
}

void on_instance_activated(const Instance& instance, std::function<void()> present) {
  if (instance.app == nullptr) return;
  g_signal_connect_data(
      instance.app, "activate",
      G_CALLBACK(+[](GApplication*, gpointer data) { (*static_cast<std::function<void()>*>(data))(); }),
      new std::function<void()>(std::move(present)),
      [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }, GConnectFlags{});
}

void release_instance(const Instance& instance) {
  if (instance.folder_lock) instance.folder_lock->reset();
  if (instance.app == nullptr) return;
  GDBusConnection* bus = g_application_get_dbus_connection(instance.app);
  if (bus == nullptr) return;
  // Sent ahead of any answer this process gives after it, so a start that asks afterwards
  // finds the name free.
  g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
                         g_variant_new("(s)", g_application_get_application_id(instance.app)), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

}  // namespace tw
