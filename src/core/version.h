#pragma once

#include <string_view>

namespace tw {

// The release's version; the build takes it from the interface's package.json.
inline constexpr std::string_view kVersion = TARNWICK_VERSION;
// What our HTTP clients send as User-Agent.
inline constexpr std::string_view kUserAgent = "Tarnwick/" TARNWICK_VERSION;

}  // namespace tw
