/*
 * Takes typed values out of one JSON object, noting a fault instead of stopping at it. Each getter
 * looks its key up by one of three rules for missing and null, checks the type, and on a fault
 * returns a stand-by value such as an empty string, 0 or false. A caller can read all fields in a
 * row but must check fault() before using them. The reader holds only a reference to the object,
 * which must outlive it.
 */
#include "git/operations/record_fields.h"

#include <fmt/format.h>

namespace tw::git::operations {
namespace {

// A plain non-negative integer (the reader gives those as unsigned; values built in memory
// may hold them as signed).
bool is_whole_non_negative(const Json& value) {
  // Unsigned is tested first so that a value above the signed 64-bit maximum is not read as a
  // negative one. A signed 5 passes; -1 and 5.0 do not.
  return value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
}

}  // namespace

// A null value counts as found here; the getter's own type check then refuses it. The pointer
// leads into the object, so it is valid only while that stays unchanged.
const Json* FieldReader::required(std::string_view key) {
  auto found = object_.find(key);
  if (found == object_.end()) {
    fail(fmt::format("falta la clave «{}»", key));
    return nullptr;
  }
  return &*found;
}

const Json* FieldReader::defaulted(std::string_view key) {
  auto found = object_.find(key);
  return found == object_.end() ? nullptr : &*found;
}

const Json* FieldReader::optional_value(std::string_view key) {
  auto found = object_.find(key);
  if (found == object_.end() || found->is_null()) return nullptr;
  return &*found;
}

void FieldReader::fail(std::string description) {
  if (!fault_) fault_ = std::move(description);
}

void FieldReader::wrong_type(std::string_view key) {
  fail(fmt::format("la clave «{}» tiene un valor del tipo equivocado", key));
}

// The range is compared at 64 bits, before narrowing: 4294967295 passes, while 4294967296 would
// otherwise be cut to 0.
std::optional<std::uint32_t> FieldReader::as_u32(std::string_view key, const Json& value) {
  // Negative numbers, fractions and numbers beyond range are not unsigned integers.
  if (!is_whole_non_negative(value) || value.get<std::uint64_t>() > 0xFFFFFFFFULL) {
    wrong_type(key);
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(value.get<std::uint64_t>());
}

std::string FieldReader::text(std::string_view key) {
  const Json* value = required(key);
  if (value == nullptr) return {};
  // The comma operator records the fault first and then yields the value to return.
  if (!value->is_string()) return wrong_type(key), std::string{};
  return value->get<std::string>();
}

std::optional<std::string> FieldReader::optional_text(std::string_view key) {
  const Json* value = optional_value(key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) return wrong_type(key), std::nullopt;
  return value->get<std::string>();
}

std::string FieldReader::defaulted_text(std::string_view key, std::string_view fallback) {
  const Json* value = defaulted(key);
  if (value == nullptr) return std::string(fallback);
  // The fallback serves a missing key only; a wrong type gives an empty string and a fault.
  if (!value->is_string()) return wrong_type(key), std::string{};
  return value->get<std::string>();
}

std::uint64_t FieldReader::u64(std::string_view key) {
  const Json* value = required(key);
  if (value == nullptr) return 0;
  if (!is_whole_non_negative(*value)) return wrong_type(key), 0;
  return value->get<std::uint64_t>();
}

std::uint32_t FieldReader::u32(std::string_view key) {
  const Json* value = required(key);
  if (value == nullptr) return 0;
  return as_u32(key, *value).value_or(0);
}

std::optional<std::uint32_t> FieldReader::optional_u32(std::string_view key) {
  const Json* value = optional_value(key);
  if (value == nullptr) return std::nullopt;
  // An empty result means either absent or faulty; only fault() tells which.
  return as_u32(key, *value);
}

std::uint32_t FieldReader::defaulted_u32(std::string_view key, std::uint32_t fallback) {
  const Json* value = defaulted(key);
  if (value == nullptr) return fallback;
  return as_u32(key, *value).value_or(0);
}

bool FieldReader::boolean(std::string_view key) {
  const Json* value = required(key);
  if (value == nullptr) return false;
  if (!value->is_boolean()) return wrong_type(key), false;
  return value->get<bool>();
}

bool FieldReader::defaulted_boolean(std::string_view key, bool fallback) {
  const Json* value = defaulted(key);
  if (value == nullptr) return fallback;
  if (!value->is_boolean()) return wrong_type(key), false;
  return value->get<bool>();
}

}  // namespace tw::git::operations
