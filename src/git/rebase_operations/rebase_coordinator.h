// Serialises rebase operations: held for a whole rebase command; the records live in files.
#pragma once

#include "core/guarded.h"
#include "core/result.h"

namespace tw {
struct RebaseCoordinator : Guarded<Unit> {};
}  // namespace tw
