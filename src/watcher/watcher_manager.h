// The one repository watcher that may run at a time. The lock is held only to take or store
// the record, never while a watcher is built or while its thread is waited for.
#pragma once

#include <memory>

#include "core/guarded.h"

namespace tw {

namespace watcher {
class RepositoryWatcher;
}

struct WatcherSlot {
  std::shared_ptr<watcher::RepositoryWatcher> active;
};

struct RepositoryWatcherManager : Guarded<WatcherSlot> {};

}  // namespace tw
