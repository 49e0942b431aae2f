/*
 * Each helper first gives up its turn, then calls the store, and folds the outcome into a Result
 * or Status with a fixed text. The helpers for one entry open it by service and account, and a
 * failed open gives the same message whatever the operation. They differ in how they treat a
 * missing entry: a read answers with an empty optional, a delete succeeds, and a write accepts
 * nothing but Ok.
 */
#include "credentials/store.h"

#include "background/keyed_turn.h"

namespace tw::credentials {

using platform::SecretOutcome;

Result<std::optional<std::string>> read_store_text(const SecretStore& store, std::string_view service,
                                                   std::string_view account, std::string_view read_message) {
  // Declared before the open, so that both the open and the read run out of turn; it lasts until
  // the function returns.
  OutOfTurn away;
  auto entry = store.open(service, account);
  if (!entry) return Err(ErrKind::Io, std::string(kOpenStoreMessage));
  platform::SecretRead read = store.read(*entry);
  switch (read.outcome) {
    case SecretOutcome::Ok:
      return std::optional<std::string>(std::move(read.secret));
    case SecretOutcome::NoEntry:
      // A success holding an empty optional, which callers must tell apart from an error: nothing
      // is stored, but the store did answer.
      return std::optional<std::string>();
    default:
      return Err(ErrKind::Io, std::string(read_message));
  }
}

Status write_store_text(const SecretStore& store, std::string_view service, std::string_view account,
                        std::string_view text, std::string_view write_message) {
  OutOfTurn away;
  auto entry = store.open(service, account);
  if (!entry) return Err(ErrKind::Io, std::string(kOpenStoreMessage));
  if (store.write(*entry, text) != SecretOutcome::Ok) return Err(ErrKind::Io, std::string(write_message));
  return ok_status();
}

Status delete_store_text(const SecretStore& store, std::string_view service, std::string_view account,
                         std::string_view delete_message) {
  OutOfTurn away;
  auto entry = store.open(service, account);
  if (!entry) return Err(ErrKind::Io, std::string(kOpenStoreMessage));
  // Only Failure is an error, so NoEntry passes and deleting twice succeeds both times. A failed
  // open is still reported.
  if (store.remove(*entry) == SecretOutcome::Failure) return Err(ErrKind::Io, std::string(delete_message));
  return ok_status();
}

Status delete_service_entries(const SecretStore& store, std::string_view service, std::string_view delete_message) {
  OutOfTurn away;
  if (store.remove_service(service) == SecretOutcome::Failure) return Err(ErrKind::Io, std::string(delete_message));
  return ok_status();
}

}  // namespace tw::credentials
