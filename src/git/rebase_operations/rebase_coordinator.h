// Serialises rebase operations: held for a whole rebase command; the records live in files.
#pragma once

#include "lib/guarded.h"
#include "lib/result.h"

namespace tw {
struct RebaseCoordinator : Guarded<Unit> {};
}  // namespace tw
