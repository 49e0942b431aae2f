#include "credentials/store_epoch.h"

#include <array>
#include <atomic>
#include <mutex>

#include "background/keyed_turn.h"

namespace tw::credentials {
namespace {

struct Epoch {
  // Held by a save or a delete for its whole run, keyring calls included.
  std::mutex lock;
  // Written only under `lock`, read without it.
  std::atomic<std::uint64_t> value{0};
};

Epoch& epoch_of(CredentialProvider provider) {
  static std::array<Epoch, 3> epochs;
  return epochs[static_cast<std::size_t>(provider)];
}

}  // namespace

std::uint64_t credential_epoch(CredentialProvider provider) { return epoch_of(provider).value.load(); }

Status save_if_current(CredentialProvider provider, std::uint64_t expected, const std::function<Status()>& save) {
  Epoch& epoch = epoch_of(provider);
  OutOfTurn away;  // the lock may be held by a call waiting on the unlock prompt
  std::lock_guard guard(epoch.lock);
  if (epoch.value.load() != expected) return Err(ErrKind::Authentication, std::string(kDisconnectedMeanwhile));
  return save();
}

Status remove_bumping_epoch(CredentialProvider provider, const std::function<Status()>& remove) {
  Epoch& epoch = epoch_of(provider);
  OutOfTurn away;  // the lock may be held by a call waiting on the unlock prompt
  std::lock_guard guard(epoch.lock);
  // Bumped once the entries are gone (however `remove` ends): a call that read the epoch
  // meanwhile may have read an entry this delete removes, so its save must be refused.
  struct Bump {
    std::atomic<std::uint64_t>& value;
    ~Bump() { value.fetch_add(1); }
  } bump{epoch.value};
  return remove();
}

}  // namespace tw::credentials
