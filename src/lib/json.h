// One JSON type for the whole backend: key order is kept as inserted, so records
// serialise with their fields in declaration order.
#pragma once

#include <nlohmann/json.hpp>

namespace tw {
using Json = nlohmann::ordered_json;
}  // namespace tw
