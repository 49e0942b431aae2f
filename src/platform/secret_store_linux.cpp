// The Secret Service through libsecret. An entry is one item whose attributes are exactly
// `service` and `account`; items are looked up by those two attributes alone (no schema
// name), so items written by other Secret Service clients with the same two attributes are
// read, replaced and removed like our own. Locked items are unlocked first (the desktop may
// prompt); one that stays locked is a failure, never a missing entry.
//
// A process asks for one unlock at a time: the keyring shows one prompt per request and
// wedges under several at once, so calls that find locked items while an unlock is asked wait
// for it and then look again, and an unlock nobody answers is withdrawn after a bound.
#include <gio/gio.h>
#include <glib.h>
#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/secret_store.h"

namespace tw::platform {
namespace {

struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct ItemListFree {
  void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using Attributes = std::unique_ptr<GHashTable, HashTableUnref>;
using Value = std::unique_ptr<SecretValue, ValueUnref>;
using Connection = std::unique_ptr<SecretService, ObjectUnref>;
using Items = std::unique_ptr<GList, ItemListFree>;  // null: no item matched

Attributes attributes_of(std::string_view service, const std::string* account) {
  Attributes table(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
  g_hash_table_insert(table.get(), g_strdup("service"), g_strndup(service.data(), service.size()));
  if (account != nullptr) g_hash_table_insert(table.get(), g_strdup("account"), g_strdup(account->c_str()));
  return table;
}

// The shared connection to the Secret Service, or null when it cannot be reached.
Connection service_connection() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (error != nullptr) g_error_free(error);
  return Connection(service);
}

bool any_locked(GList* items) {
  for (GList* item = items; item != nullptr; item = item->next)
    if (secret_item_get_locked(SECRET_ITEM(item->data))) return true;
  return false;
}

// How long an unlock prompt may wait for someone to answer it before it is withdrawn.
constexpr std::chrono::minutes kUnlockBound{2};

// Asks the keyring to unlock the items, withdrawing the request after kUnlockBound.
void ask_unlock(SecretService* connection, GList* items) {
  GCancellable* cancellable = g_cancellable_new();
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  std::thread bound([&] {
    std::unique_lock lock(mutex);
    if (!answered.wait_for(lock, kUnlockBound, [&] { return done; })) g_cancellable_cancel(cancellable);
  });
  GError* error = nullptr;
  (void)secret_service_unlock_sync(connection, items, cancellable, nullptr, &error);
  if (error != nullptr) g_error_free(error);
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  answered.notify_all();
  bound.join();
  g_object_unref(cancellable);
}

// The one unlock this process asks at a time. A call that finds one asked waits for it to end
// instead of asking again, and shares its outcome by looking at its items afresh.
class UnlockFlight {
 public:
  void unlock(SecretService* connection, GList* items) {
    std::unique_lock lock(mutex_);
    if (asking_) {
      const std::uint64_t round = round_;
      ended_.wait(lock, [&] { return round_ != round; });
      return;
    }
    asking_ = true;
    lock.unlock();
    ask_unlock(connection, items);
    lock.lock();
    asking_ = false;
    ++round_;
    ended_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool asking_ = false;
  std::uint64_t round_ = 0;
};

UnlockFlight& unlock_flight() {
  static UnlockFlight flight;
  return flight;
}

std::optional<Items> search_once(SecretService* connection, const Attributes& attributes, SecretSearchFlags flags) {
  GError* error = nullptr;
  Items found(secret_service_search_sync(connection, nullptr, attributes.get(), flags, nullptr, &error));
  if (error != nullptr) {
    g_error_free(error);
    return std::nullopt;
  }
  return found;
}

// The items that match, locked ones included after the keyring was asked to unlock them
// (which may prompt), their secrets loaded when asked; none when the search itself failed.
std::optional<Items> search(SecretService* connection, const Attributes& attributes, SecretSearchFlags flags) {
  auto found = search_once(connection, attributes, flags);
  if (!found || !*found || !any_locked(found->get())) return found;
  unlock_flight().unlock(connection, found->get());
  return search_once(connection, attributes, flags);
}

bool usable_part(std::string_view text) {
  return !text.empty() && text.find('\0') == std::string_view::npos &&
         g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

class LinuxSecretStore final : public SecretStore {
 public:
  std::optional<SecretEntry> open(std::string_view service, std::string_view account) const override {
    if (!usable_part(service) || !usable_part(account)) return std::nullopt;
    if (!service_connection()) return std::nullopt;
    return SecretEntry{std::string(service), std::string(account)};
  }

  SecretRead read(const SecretEntry& entry) const override {
    Connection connection = service_connection();
    if (!connection) return {};
    auto items = search(connection.get(), attributes_of(entry.service, &entry.account), SECRET_SEARCH_LOAD_SECRETS);
    if (!items) return {};
    if (!*items) return {SecretOutcome::NoEntry, {}};
    // Still locked: the unlock was dismissed or could not be asked; the entry is there.
    SecretItem* item = SECRET_ITEM(items->get()->data);
    if (secret_item_get_locked(item)) return {};
    Value value(secret_item_get_secret(item));
    if (!value) return {};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    return {SecretOutcome::Ok, std::string(bytes, length)};
  }

  SecretOutcome write(const SecretEntry& entry, std::string_view secret) const override {
    if (utf16_units(secret) > kMaxSecretUnits) return SecretOutcome::TooLong;
    Connection connection = service_connection();
    if (!connection) return SecretOutcome::Failure;
    Attributes attributes = attributes_of(entry.service, &entry.account);
    Value value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    const std::string label = entry.account + " (" + entry.service + ")";
    GError* error = nullptr;
    const gboolean stored =
        secret_service_store_sync(connection.get(), nullptr, attributes.get(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                  value.get(), nullptr, &error);
    if (error != nullptr) g_error_free(error);
    return stored ? SecretOutcome::Ok : SecretOutcome::Failure;
  }

  SecretOutcome remove(const SecretEntry& entry) const override {
    return clear(attributes_of(entry.service, &entry.account));
  }

  SecretOutcome remove_service(std::string_view service) const override {
    if (!usable_part(service)) return SecretOutcome::Failure;
    return clear(attributes_of(service, nullptr));
  }

 private:
  // Removes every matching item, or none of them when one stays locked.
  static SecretOutcome clear(const Attributes& attributes) {
    Connection connection = service_connection();
    if (!connection) return SecretOutcome::Failure;
    auto items = search(connection.get(), attributes, SECRET_SEARCH_ALL);
    if (!items) return SecretOutcome::Failure;
    if (!*items) return SecretOutcome::NoEntry;
    if (any_locked(items->get())) return SecretOutcome::Failure;
    bool removed_all = true;
    for (GList* item = items->get(); item != nullptr; item = item->next) {
      GError* error = nullptr;
      if (!secret_item_delete_sync(SECRET_ITEM(item->data), nullptr, &error)) removed_all = false;
      if (error != nullptr) g_error_free(error);
    }
    return removed_all ? SecretOutcome::Ok : SecretOutcome::Failure;
  }
};

}  // namespace

const SecretStore& system_secret_store() {
  static const LinuxSecretStore store;
  return store;
}

std::size_t utf16_units(std::string_view text) {
  std::size_t units = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      ++units;
      ++p;
      continue;
    }
    units += c >= 0x10000 ? 2 : 1;
    p = g_utf8_next_char(p);
  }
  return units;
}

}  // namespace tw::platform
