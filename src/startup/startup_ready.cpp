#include "startup/startup_ready.h"

#include "app/app_handle.h"
#include "startup/handover.h"
#include "startup/startup_state.h"

namespace tw::startup {

Result<Json> cmd_startup_ready(const CommandContext& ctx) {
  auto& state = *ctx.app.states().find<StartupState>();
  {
    auto flags = state.lock();
    if (!flags) return Err(kPoisonedLockText);
    if (ctx.window_label == kStartupLabel) {
      (*flags)->startup_window_ready = true;
    } else if (ctx.window_label == kMainLabel) {
      (*flags)->main_window_ready = true;
    } else {
      return Err("Ventana de inicio desconocida");
    }
  }
  Status done = finish_startup(ctx.app, false);
  if (!done) return Err(done.error());
  return Json(nullptr);
}

}  // namespace tw::startup
