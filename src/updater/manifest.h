// The update manifest: the newest release's version, notes and date, and per platform the
// package address and its minisign signature.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tw::updater {

struct Manifest {
  std::string version;  // without a leading "v"
  std::string notes;
  std::string date;
  std::string url;        // the package for this platform
  std::string signature;  // the package's minisign signature file, usually in Base64
  std::string raw;        // the manifest text as served
};

// The platform key this build looks for, such as "linux-x86_64".
std::string_view current_platform();

// Reads the manifest and picks the entry of platform; refuses a manifest without one.
Result<Manifest> parse_manifest(std::string_view text, std::string_view platform);

// True when candidate is a newer version than current (dotted numbers, an optional
// pre-release after "-" ranking below the release); nullopt when either cannot be read.
std::optional<bool> is_newer_version(std::string_view candidate, std::string_view current);

}  // namespace tw::updater
