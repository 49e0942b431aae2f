#include "startup/timing.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tw::startup {

bool timing_enabled() {
  static const bool enabled = std::getenv(kTimingVariable) != nullptr;
  return enabled;
}

double epoch_ms_now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

void timing_mark(std::string_view label, std::string_view event, double epoch_ms) {
  if (!timing_enabled()) return;
  std::fprintf(stderr, "tarnwick-timing %.*s %.*s %.1f\n", static_cast<int>(label.size()), label.data(),
               static_cast<int>(event.size()), event.data(), epoch_ms);
  std::fflush(stderr);
}

}  // namespace tw::startup
