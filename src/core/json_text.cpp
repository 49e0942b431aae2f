/*
 * Writes JSON text by two routes that share the same string and integer helpers: a recursive walk
 * over a Json value, and a writer that appends to the caller's string as its methods are called.
 * The writer keeps one flag, set after a finished value and cleared after a key or an opening
 * bracket, which decides whether a comma comes first. It does not check nesting, so callers must
 * pair the begin and end calls and give each key exactly one value.
 */
#include "core/json_text.h"

#include <charconv>

namespace tw {
namespace {

// Printable ASCII that JSON keeps as it is.
bool plain_text(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
  return true;
}

void append_string(std::string_view text, std::string& out) {
  if (plain_text(text)) {
    out += '"';
    out += text;
    out += '"';
  } else {
    // Without the replace handler, dump would throw on invalid UTF-8.
    out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

template <class Number>
void append_integer(Number number, std::string& out) {
  char digits[24];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
  (void)error;  // 24 characters hold every 64-bit integer
  out.append(digits, end);
}

}  // namespace

void append_json_text(const Json& value, std::string& out) {
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, item] : value.get_ref<const Json::object_t&>()) {
        if (!first) out += ',';
        first = false;
        append_string(key, out);
        out += ':';
        append_json_text(item, out);
      }
      out += '}';
      return;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& item : value) {
        if (!first) out += ',';
        first = false;
        append_json_text(item, out);
      }
      out += ']';
      return;
    }
    case Json::value_t::string:
      append_string(value.get_ref<const std::string&>(), out);
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::null:
      out += "null";
      return;
    case Json::value_t::number_integer:
      append_integer(value.get<std::int64_t>(), out);
      return;
    case Json::value_t::number_unsigned:
      // Read as unsigned, so that a value above INT64_MAX does not come out negative.
      append_integer(value.get<std::uint64_t>(), out);
      return;
    default:  // floating point, binary, discarded: as the library writes them
      out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
      return;
  }
}

std::string json_text(const Json& value) {
  std::string out;
  append_json_text(value, out);
  return out;
}

Result<std::string> answer_text(const Result<Json>& answer) {
  if (!answer) return answer.err();
  return json_text(answer.value());
}

void append_json_string(std::string_view text, std::string& out) { append_string(text, out); }

void JsonWriter::separate() {
  if (after_item_) out_ += ',';
}

JsonWriter& JsonWriter::open(char bracket) {
  separate();
  out_ += bracket;
  after_item_ = false;
  return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
  // No separator before a closing bracket. The closed container then counts as a finished item, so
  // whatever follows it gets its comma.
  out_ += bracket;
  after_item_ = true;
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  separate();
  out_ += '"';
  out_ += name;
  out_ += "\":";
  // Cleared so that the value lands right after the colon: key("a"), integer(1), key("b") writes
  // "a":1,"b": with a single comma.
  after_item_ = false;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
  separate();
  append_string(text, out_);
  after_item_ = true;
  return *this;
}

JsonWriter& JsonWriter::optional_string(std::optional<std::string_view> text) {
  if (text) return string(*text);
  separate();
  out_ += "null";
  after_item_ = true;
  return *this;
}

JsonWriter& JsonWriter::strings(const std::vector<std::string>& items) {
  begin_array();
  for (const std::string& item : items) string(item);
  return end_array();
}

JsonWriter& JsonWriter::integer(std::int64_t number) {
  separate();
  append_integer(number, out_);
  after_item_ = true;
  return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
  separate();
  out_ += value ? "true" : "false";
  after_item_ = true;
  return *this;
}

JsonWriter& JsonWriter::text(std::string_view json) {
  separate();
  // Neither checked nor escaped, so the text must be one complete JSON value.
  out_ += json;
  after_item_ = true;
  return *this;
}

}  // namespace tw
