// The one repository watcher that may run at a time.
#pragma once

#include <memory>

#include "lib/guarded.h"

namespace tw {

class RepositoryWatcher;

struct WatcherSlot {
  std::shared_ptr<RepositoryWatcher> active;
};

struct RepositoryWatcherManager : Guarded<WatcherSlot> {};

}  // namespace tw
