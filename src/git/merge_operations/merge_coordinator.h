// Serialises merge operations: held for a whole merge command; the records live in files.
#pragma once

#include "lib/guarded.h"
#include "lib/result.h"

namespace tw {
struct MergeCoordinator : Guarded<Unit> {};
}  // namespace tw
