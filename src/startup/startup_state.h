// Readiness of the two start-up pages and whether the hand-over has begun.
#pragma once

#include "core/guarded.h"

namespace tw {

struct StartupFlags {
  bool main_window_ready = false;
  bool startup_window_ready = false;
  bool startup_completed = false;
};

struct StartupState : Guarded<StartupFlags> {};

inline constexpr const char* kPoisonedLockText = "poisoned lock: another task failed inside";

}  // namespace tw
