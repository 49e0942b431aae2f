// Strict reading of the stored sign-in records: one JSON object, no key given twice, and
// typed fields where a wrong type (a string for a number, a negative or fractional number,
// an integer beyond 64 bits) makes the record unreadable. Unknown keys are skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace tw::credentials {

// The object, or none when the text is not exactly one JSON object (white space around it
// allowed) or repeats a key in any object.
std::optional<Json> parse_stored_object(std::string_view text);

// Reads fields of one object; the first bad field makes ok() false for good.
class StoredFields {
 public:
  explicit StoredFields(const Json& object) : object_(object) {}
  bool ok() const { return ok_; }

  // A text; null or absent gives none, and a required field then fails.
  std::optional<std::string> text(const char* key, bool required);
  // An unsigned 64-bit integer; null or absent gives none, and a required field then fails.
  std::optional<std::uint64_t> u64(const char* key, bool required);
  // A list of texts; null or absent gives an empty list.
  std::vector<std::string> texts(const char* key);
  // A JSON boolean, required.
  bool boolean(const char* key);

 private:
  const Json* find(const char* key, bool required);
  const Json& object_;
  bool ok_ = true;
};

}  // namespace tw::credentials
