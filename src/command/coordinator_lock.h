// The operation coordinators' commands: the data folder located, then the coordinator's lock
// held while the work runs on it (Git processes included).
#pragma once

#include "command/app_handle.h"
#include "command/app_paths.h"
#include "command/command.h"

namespace tw {

// `Coordinator` is a managed state with a `lock()`; `broken` is the message when its lock
// cannot be taken.
template <class Coordinator, class Work>
Result<Json> with_coordinator_lock(const CommandContext& ctx, const char* broken, Work work) {
  auto data_dir = app_data_dir();
  if (!data_dir) return data_dir.err();
  auto lock = ctx.app.states().find<Coordinator>()->lock();
  if (!lock) return Err(ErrKind::Other, broken);
  return work(data_dir.value());
}

}  // namespace tw
