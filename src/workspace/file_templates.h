// The initial .gitignore and LICENSE texts of a new repository, compiled in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tw::workspace {

// The fixed ignore-file text for a key ("node", "python", ...), compared byte for byte.
Result<std::string_view> gitignore_template(std::string_view key);

// The licence text for a key ("mit", "apache-2.0", "bsd-3-clause") with year and holder
// filled in. The year is checked before the key.
Result<std::string> license_template(std::string_view key, std::uint64_t year,
                                     const std::optional<std::string>& holder);

// The holder as written into a licence: control characters blanked, trimmed, and a
// placeholder when nothing is left.
std::string license_holder(const std::optional<std::string>& holder);

}  // namespace tw::workspace
