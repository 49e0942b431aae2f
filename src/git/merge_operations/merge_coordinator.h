// Serialises merge operations: held for a whole merge command; the records live in files.
#pragma once

#include "core/guarded.h"
#include "core/result.h"

namespace tw {
struct MergeCoordinator : Guarded<Unit> {};
}  // namespace tw
