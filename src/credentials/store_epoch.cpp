#include "credentials/store_epoch.h"

#include <array>
#include <mutex>

namespace tw::credentials {
namespace {

struct Epoch {
  std::mutex lock;
  std::uint64_t value = 0;
};

Epoch& epoch_of(CredentialProvider provider) {
  static std::array<Epoch, 3> epochs;
  return epochs[static_cast<std::size_t>(provider)];
}

}  // namespace

std::uint64_t credential_epoch(CredentialProvider provider) {
  Epoch& epoch = epoch_of(provider);
  std::lock_guard guard(epoch.lock);
  return epoch.value;
}

Status save_if_current(CredentialProvider provider, std::uint64_t expected, const std::function<Status()>& save) {
  Epoch& epoch = epoch_of(provider);
  std::lock_guard guard(epoch.lock);
  if (epoch.value != expected) return Err(ErrKind::Authentication, std::string(kDisconnectedMeanwhile));
  return save();
}

Status remove_bumping_epoch(CredentialProvider provider, const std::function<Status()>& remove) {
  Epoch& epoch = epoch_of(provider);
  std::lock_guard guard(epoch.lock);
  ++epoch.value;
  return remove();
}

}  // namespace tw::credentials
