// One JSON type for the whole backend: key order is kept as inserted, so records
// serialise with their fields in declaration order.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

namespace tw {
using Json = nlohmann::ordered_json;

// The value, or null when there is none.
template <class T>
Json optional_json(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}
}  // namespace tw
