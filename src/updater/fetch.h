// HTTPS downloads for the updater over libcurl: the manifest and the package, with a time
// limit, a size cap and progress reports. Plain HTTP is refused except to the loopback names
// (net/loopback_http.h), which never leave the machine.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/result.h"

namespace tw::updater {

// Told once with the announced length (nullopt when unknown), then once per received chunk.
struct FetchProgress {
  std::function<void(std::optional<std::uint64_t> total)> started;
  std::function<void(std::uint64_t chunk)> chunk;
};

// The address as the URL parser writes it back, when it is https or plain http to a loopback
// name, without user information; else a Spanish message.
Result<std::string> checked_update_address(const std::string& url);
Status check_update_address(const std::string& url);

// The whole body of a 200 answer; any other status, a broken-off transfer, a body shorter
// than announced or one larger than max_bytes fails with a Spanish message.
Result<std::string> fetch(const std::string& url, std::chrono::milliseconds time_limit, std::uint64_t max_bytes,
                          const FetchProgress* progress = nullptr);

}  // namespace tw::updater
