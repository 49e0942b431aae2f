// Answers as JSON text. The same bytes as nlohmann's compact dump with invalid UTF-8
// replaced by U+FFFD and non-ASCII text left as it is, written faster: strings made only
// of printable ASCII (most names, hashes, paths and status letters) are copied as they
// stand, and only the others go through the library's escaping.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace tw {

void append_json_text(const Json& value, std::string& out);
std::string json_text(const Json& value);
// An answer as text: the value's json_text, or the same error.
Result<std::string> answer_text(const Result<Json>& answer);

// One string value, written as json_text writes it.
void append_json_string(std::string_view text, std::string& out);

// Writes a large answer straight from its records, with no Json value built first: the
// same bytes as json_text of the value the records would make, fields in the order called.
// Keys are written as given (plain ASCII names).
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}
  JsonWriter& begin_object() { return open('{'); }
  JsonWriter& end_object() { return close('}'); }
  JsonWriter& begin_array() { return open('['); }
  JsonWriter& end_array() { return close(']'); }
  JsonWriter& key(std::string_view name);
  JsonWriter& string(std::string_view text);
  JsonWriter& optional_string(std::optional<std::string_view> text);  // null when none
  JsonWriter& strings(const std::vector<std::string>& items);         // an array of strings
  JsonWriter& integer(std::int64_t number);
  JsonWriter& boolean(bool value);
  // A value already written as JSON text (by another writer), taken as it stands.
  JsonWriter& text(std::string_view json);

 private:
  void separate();
  JsonWriter& open(char bracket);
  JsonWriter& close(char bracket);
  std::string& out_;
  bool after_item_ = false;  // a comma goes before the next key or array item
};

}  // namespace tw
