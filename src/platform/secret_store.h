// The system's secret store: one secret text per (service, account) address. The accessor
// tells a missing entry and a secret too large for one entry apart from other failures, and
// never hands its own error texts to callers. Calls block, and on a locked keyring they wait
// for the desktop's unlock prompt; run them off the main thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tw::platform {

// The largest secret one entry holds, in UTF-16 code units (1,280 ASCII characters).
inline constexpr std::size_t kMaxSecretUnits = 1280;

enum class SecretOutcome { Ok, NoEntry, TooLong, Failure };

// The address of one entry.
struct SecretEntry {
  std::string service;
  std::string account;
};

struct SecretRead {
  SecretOutcome outcome = SecretOutcome::Failure;
  std::string secret;  // the stored text when outcome is Ok
};

// One implementation per platform; tests wrap the system one to provoke failures.
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // The entry's handle, or none when the store cannot be reached or the address is unusable.
  virtual std::optional<SecretEntry> open(std::string_view service, std::string_view account) const = 0;
  // Ok with the text, NoEntry, or Failure (an entry that stays locked included: it is there).
  virtual SecretRead read(const SecretEntry& entry) const = 0;
  // Ok (the entry holds exactly `secret`, created or replaced), TooLong, or Failure.
  virtual SecretOutcome write(const SecretEntry& entry, std::string_view secret) const = 0;
  // Ok, NoEntry, or Failure (an entry that stays locked included: nothing is removed).
  virtual SecretOutcome remove(const SecretEntry& entry) const = 0;
  // Removes every entry of one service: Ok, NoEntry (there was none), or Failure (nothing is
  // removed when one of them stays locked).
  virtual SecretOutcome remove_service(std::string_view service) const = 0;
};

// The store of this system (the Secret Service on Linux).
const SecretStore& system_secret_store();

// UTF-16 code units the text takes (bytes of invalid UTF-8 count one each).
std::size_t utf16_units(std::string_view text);

}  // namespace tw::platform
