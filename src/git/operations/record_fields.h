// Reading the fields of one stored record by its rules: a required key must be present with
// its type; an optional one may be missing or null and then reads as absent; a defaulted one
// may be missing and then takes its default, while null is a wrong type. Integers must be
// plain non-negative integers within range. The first fault is kept and described.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace tw::git::operations {

class FieldReader {
 public:
  explicit FieldReader(const Json& object) : object_(object) {}

  std::string text(std::string_view key);
  std::optional<std::string> optional_text(std::string_view key);
  std::string defaulted_text(std::string_view key, std::string_view fallback);
  std::uint64_t u64(std::string_view key);
  std::uint32_t u32(std::string_view key);
  std::optional<std::uint32_t> optional_u32(std::string_view key);
  std::uint32_t defaulted_u32(std::string_view key, std::uint32_t fallback);
  bool boolean(std::string_view key);
  bool defaulted_boolean(std::string_view key, bool fallback);
  // The value of an optional key (none when missing or null), for kinds read by the caller.
  const Json* optional_value(std::string_view key);

  // Records a fault found by the caller (the first one wins).
  void fail(std::string description);
  void wrong_type(std::string_view key);
  const std::optional<std::string>& fault() const { return fault_; }

 private:
  const Json* required(std::string_view key);
  const Json* defaulted(std::string_view key);
  std::optional<std::uint32_t> as_u32(std::string_view key, const Json& value);

  const Json& object_;
  std::optional<std::string> fault_;
};

}  // namespace tw::git::operations
