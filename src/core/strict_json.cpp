/*
 * Parses JSON text strictly and reads typed fields out of parsed objects. Parsing refuses
 * unsuitable text before the library sees it and finds repeated keys through a parser callback;
 * two wrappers drop the error message, one of them also requiring an object at the top. The field
 * readers share one lookup and report a wrong type or a lacking required field by clearing a
 * common flag, which later successful reads leave cleared.
 */
#include "core/strict_json.h"

#include <set>

#include "core/json_depth.h"

namespace tw {

Result<Json> parse_outside_json(std::string_view text) {
  if (!json_depth_within(text)) return Err(ErrKind::Validation, std::string(kJsonTooDeep));
  if (text.find('\0') != std::string_view::npos) return Err(ErrKind::Validation, "el texto contiene un byte nulo");
  if (text.rfind("\xEF\xBB\xBF", 0) == 0)
    return Err(ErrKind::Validation, "el texto empieza con una marca de orden de bytes");
  // One set of keys for each object still open, innermost last, so {"a":{"a":1}} is accepted while
  // {"a":1,"a":2} is refused.
  std::vector<std::set<std::string>> open_objects;
  std::optional<std::string> repeated;
  auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start) {
      open_objects.emplace_back();
    } else if (event == Json::parse_event_t::object_end) {
      if (!open_objects.empty()) open_objects.pop_back();
    } else if (event == Json::parse_event_t::key && !open_objects.empty()) {
      std::string key = parsed.get<std::string>();
      // Only the first repeated key is kept for the message.
      if (!open_objects.back().insert(key).second && !repeated) repeated = std::move(key);
    }
    // True keeps every parsed element. A repeat is reported after the whole text has parsed, so a
    // syntax error takes precedence over it.
    return true;
  };
  try {
    Json value = Json::parse(text.begin(), text.end(), watch);
    if (repeated) return Err(ErrKind::Validation, "la clave «" + *repeated + "» aparece dos veces en un objeto");
    return value;
  } catch (const Json::exception& error) {
    return Err(ErrKind::Validation, error.what());
  }
}

std::optional<Json> parse_strict_json(std::string_view text) {
  auto value = parse_outside_json(text);
  if (!value) return std::nullopt;
  return std::move(value).value();
}

std::optional<Json> parse_strict_object(std::string_view text) {
  auto value = parse_strict_json(text);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

const Json* JsonFields::find(const char* key, bool required) {
  if (!object_.is_object()) {
    ok_ = false;
    return nullptr;
  }
  auto it = object_.find(key);
  // An explicit null counts as absent, so a required field holding null fails and an optional one
  // does not.
  if (it == object_.end() || it->is_null()) {
    if (required) ok_ = false;
    return nullptr;
  }
  return &*it;
}

std::optional<std::string> JsonFields::text(const char* key, bool required) {
  const Json* value = find(key, required);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) {
    ok_ = false;
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::optional<std::uint64_t> JsonFields::u64(const char* key, bool required) {
  const Json* value = find(key, required);
  if (value == nullptr) return std::nullopt;
  // The parser stores non-negative integers as unsigned, so 0 passes while -1 and 1.0 are refused.
  if (!value->is_number_unsigned()) {
    ok_ = false;
    return std::nullopt;
  }
  return value->get<std::uint64_t>();
}

std::optional<std::int64_t> JsonFields::i64(const char* key, bool required) {
  const Json* value = find(key, required);
  if (value == nullptr) return std::nullopt;
  // is_number_integer is also true for unsigned values, which need the range check below: 5 passes
  // it, 9223372036854775808 is one too large and fails.
  if (value->is_number_integer() && !value->is_number_unsigned()) return value->get<std::int64_t>();
  if (value->is_number_unsigned() && value->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
    return static_cast<std::int64_t>(value->get<std::uint64_t>());
  ok_ = false;
  return std::nullopt;
}

std::optional<bool> JsonFields::flag(const char* key, bool required) {
  const Json* value = find(key, required);
  if (value == nullptr) return std::nullopt;
  if (!value->is_boolean()) {
    ok_ = false;
    return std::nullopt;
  }
  return value->get<bool>();
}

// A missing or wrongly typed value reads as false and clears the flag too, which tells it apart
// from a real false.
bool JsonFields::boolean(const char* key) { return flag(key, true).value_or(false); }

std::vector<std::string> JsonFields::texts(const char* key) {
  std::vector<std::string> out;
  const Json* value = find(key, false);
  // An absent list is empty and no failure.
  if (value == nullptr) return out;
  if (!value->is_array()) {
    ok_ = false;
    return out;
  }
  for (const Json& item : *value) {
    if (!item.is_string()) {
      ok_ = false;
      // One item that is no string discards the whole list, those already gathered included.
      return {};
    }
    out.push_back(item.get<std::string>());
  }
  return out;
}

const Json* JsonFields::object(const char* key, bool required) {
  const Json* value = find(key, required);
  if (value != nullptr && !value->is_object()) {
    ok_ = false;
    return nullptr;
  }
  return value;
}

const Json* JsonFields::array(const char* key, bool required) {
  const Json* value = find(key, required);
  if (value != nullptr && !value->is_array()) {
    ok_ = false;
    return nullptr;
  }
  return value;
}

}  // namespace tw
