#include "credentials/store.h"

namespace tw::credentials {

using platform::SecretOutcome;

std::optional<platform::SecretEntry> open_store_entry(const SecretStore& store, std::string_view service,
                                                      std::string_view account) {
  return store.open(service, account);
}

platform::SecretRead read_store_secret(const SecretStore& store, const platform::SecretEntry& entry) {
  return store.read(entry);
}

SecretOutcome write_store_secret(const SecretStore& store, const platform::SecretEntry& entry,
                                 std::string_view secret) {
  return store.write(entry, secret);
}

SecretOutcome delete_store_secret(const SecretStore& store, const platform::SecretEntry& entry) {
  return store.remove(entry);
}

Result<std::optional<std::string>> read_store_text(const SecretStore& store, std::string_view service,
                                                   std::string_view account, std::string_view read_message) {
  auto entry = open_store_entry(store, service, account);
  if (!entry) return Err(std::string(kOpenStoreMessage));
  platform::SecretRead read = read_store_secret(store, *entry);
  switch (read.outcome) {
    case SecretOutcome::Ok:
      return std::optional<std::string>(std::move(read.secret));
    case SecretOutcome::NoEntry:
      return std::optional<std::string>();
    default:
      return Err(std::string(read_message));
  }
}

Status write_store_text(const SecretStore& store, std::string_view service, std::string_view account,
                        std::string_view text, std::string_view write_message) {
  auto entry = open_store_entry(store, service, account);
  if (!entry) return Err(std::string(kOpenStoreMessage));
  if (write_store_secret(store, *entry, text) != SecretOutcome::Ok) return Err(std::string(write_message));
  return ok_status();
}

Status delete_store_text(const SecretStore& store, std::string_view service, std::string_view account,
                         std::string_view delete_message) {
  auto entry = open_store_entry(store, service, account);
  if (!entry) return Err(std::string(kOpenStoreMessage));
  if (delete_store_secret(store, *entry) == SecretOutcome::Failure) return Err(std::string(delete_message));
  return ok_status();
}

Status delete_service_entries(const SecretStore& store, std::string_view service, std::string_view delete_message) {
  if (store.remove_service(service) == SecretOutcome::Failure) return Err(std::string(delete_message));
  return ok_status();
}

}  // namespace tw::credentials
