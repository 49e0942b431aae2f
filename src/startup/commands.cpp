// The start-up command: its row of the command table and its body.
#include "command/app_handle.h"
#include "command/command.h"
#include "startup/handover.h"
#include "startup/startup_state.h"
#include "startup/timing.h"

namespace tw::startup {
namespace {

// Records that the calling window's page is ready and attempts the hand-over.
Result<Json> cmd_startup_ready(const CommandContext& ctx) {
  timing_mark(ctx.window_label, "ready", epoch_ms_now());
  auto& state = *ctx.app.states().find<StartupState>();
  {
    auto flags = state.lock();
    if (!flags) return Err(ErrKind::Other, kPoisonedLockText);
    if (ctx.window_label == kStartupLabel) {
      (*flags)->startup_window_ready = true;
    } else if (ctx.window_label == kMainLabel) {
      (*flags)->main_window_ready = true;
    } else {
      return Err(ErrKind::Validation, "Ventana de inicio desconocida");
    }
  }
  Status done = finish_startup(ctx.app, false);
  if (!done) return done.err();
  return Json(nullptr);
}

constexpr CommandDef kRows[] = {
    {"startup_ready",
     Mode::AsyncTask,
     {StateNeed::Window, StateNeed::StartupState},
     {},
     &cmd_startup_ready,
     Writes::Nothing},
};

}  // namespace

std::span<const CommandDef> command_rows() { return kRows; }

}  // namespace tw::startup
