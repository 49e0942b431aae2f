#include "startup/handover.h"

#include <cstdio>
#include <thread>

#include "startup/startup_state.h"
#include "startup/timing.h"

namespace tw::startup {

Status finish_startup(AppHandle& app, bool force) {
  auto& state = *app.states().find<StartupState>();
  {
    auto flags = state.lock();
    if (!flags) return Err(ErrKind::Other, kPoisonedLockText);
    if (force) {
      (*flags)->main_window_ready = true;
      (*flags)->startup_window_ready = true;
    } else if (!((*flags)->main_window_ready && (*flags)->startup_window_ready)) {
      return ok_status();
    }
    if ((*flags)->startup_completed) return ok_status();
    (*flags)->startup_completed = true;
  }

  Status shown = app.has_window(kMainLabel) ? app.show_window(kMainLabel)
                                            : Status(Err(ErrKind::NotFound, "No se encontró la ventana principal"));
  if (!shown) {
    if (auto flags = state.lock()) (*flags)->startup_completed = false;
    return shown;
  }
  timing_mark(kMainLabel, "shown", epoch_ms_now());
  if (app.has_window(kStartupLabel)) (void)app.close_window(kStartupLabel);
  (void)app.focus_window(kMainLabel);
  return ok_status();
}

void setup_app(AppHandle& app, std::chrono::milliseconds delay) {
  std::thread([&app, delay] {
    std::this_thread::sleep_for(delay);
    Status done = finish_startup(app, true);
    if (!done) std::fprintf(stderr, "No se pudo completar el inicio de Tarnwick: %s\n", done.error().c_str());
  }).detach();
}

std::string_view front_window_label(AppHandle& app) {
  if (auto flags = app.states().find<StartupState>()->lock())
    if ((*flags)->startup_completed) return kMainLabel;
  return kStartupLabel;
}

void handle_startup_window_close(AppHandle& app, std::string_view label) {
  if (label != kStartupLabel) return;
  if (auto flags = app.states().find<StartupState>()->lock()) {
    if ((*flags)->startup_completed) return;
  }
  if (!app.request_exit(0)) std::_Exit(0);
}

}  // namespace tw::startup
