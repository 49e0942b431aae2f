// Where the backend keeps its own files. Nothing here creates or checks anything.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

namespace tw {

inline constexpr std::string_view kAppIdentifier = "com.mosslantern.app";

Result<std::string> app_data_dir();
Result<std::string> database_path();
Result<std::string> saved_repositories_path();

}  // namespace tw
