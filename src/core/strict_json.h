// Strict reading of JSON that comes from outside (our own files, the page's messages, the
// sign-in broker, the providers' REST APIs, the update manifest): exactly one value with white
// space around it at most, no key given twice in any object, no array or object nested deeper
// than kJsonDepthLimit (core/json_depth.h), and typed fields where a wrong type (a string for
// a number, a negative or fractional number, an integer beyond 64 bits) makes the record
// unreadable. Keys a record does not name are skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace tw {

// Every JSON text the process did not build itself in memory becomes a value here, and only
// here: the value, or why the text is none. The reasons: kJsonTooDeep for a text nested past
// the limit (never parsed: the library's values are copied and destroyed by recursion), a NUL
// byte or a byte-order mark (the parser would stop at the one and skip the other), a key given
// twice in one object ("la clave «{}» aparece dos veces en un objeto"), or the parser's own
// words. Kind validation; a caller reading its own file answers it as damaged.
Result<Json> parse_outside_json(std::string_view text);

// The value, or none when the text is not exactly one JSON value or repeats a key.
std::optional<Json> parse_strict_json(std::string_view text);
// The same, and the value must be an object.
std::optional<Json> parse_strict_object(std::string_view text);

// Reads fields of one object; the first bad field makes ok() false for good. A field that is
// null counts as absent.
class JsonFields {
 public:
  explicit JsonFields(const Json& object) : object_(object), ok_(object.is_object()) {}
  bool ok() const { return ok_; }
  // Marks the record unreadable (for rules the caller checks itself).
  void fail() { ok_ = false; }

  // A text; absent gives none, and a required field then fails.
  std::optional<std::string> text(const char* key, bool required);
  // An unsigned 64-bit integer; absent gives none, and a required field then fails.
  std::optional<std::uint64_t> u64(const char* key, bool required);
  // A signed 64-bit integer; absent gives none, and a required field then fails.
  std::optional<std::int64_t> i64(const char* key, bool required);
  // A JSON boolean; absent gives none, and a required field then fails.
  std::optional<bool> flag(const char* key, bool required);
  // A JSON boolean, required.
  bool boolean(const char* key);
  // A list of texts; absent gives an empty list.
  std::vector<std::string> texts(const char* key);
  // An object or an array, as it stands; absent gives null, and a required field then fails.
  const Json* object(const char* key, bool required);
  const Json* array(const char* key, bool required);

 private:
  const Json* find(const char* key, bool required);
  const Json& object_;
  bool ok_ = true;
};

}  // namespace tw
