// Replaces an executable file atomically: the new bytes are written to a temporary file
// beside it with the old file's mode, flushed to disk, then renamed over it, so the path
// always names either the complete old program or the complete new one.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace tw::platform {

Status replace_executable(const std::string& path, std::string_view contents);

// The running program's own file, resolved through /proc/self/exe.
Result<std::string> running_executable();

}  // namespace tw::platform
