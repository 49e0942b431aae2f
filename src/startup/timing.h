// Start-up timing lines for the benchmarks. With TARNWICK_STARTUP_TIMING set, each mark is one
// line on standard error, "tarnwick-timing LABEL EVENT EPOCH_MS"; unset, a mark costs one
// cached check.
#pragma once

#include <string_view>

namespace tw::startup {

inline constexpr const char* kTimingVariable = "TARNWICK_STARTUP_TIMING";

bool timing_enabled();

// Milliseconds since the epoch, now.
double epoch_ms_now();

// Writes the mark when timing is enabled.
void timing_mark(std::string_view label, std::string_view event, double epoch_ms);

}  // namespace tw::startup
